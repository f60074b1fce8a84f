#pragma once
// The run collector: which battery code was in which well from when to when, how many hours it
// worked there and its rated life by the well's tools, derived from the change records and the
// well's own database into the collector rows of analysis_battery_well.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vesk::core {
struct Services;
namespace db {
class Pool;
}
}  // namespace vesk::core

namespace vesk::batteries {

/// Only change records later than this choose the wells and the codes of a pass; a run's start
/// is then looked up among all records of its well and code.
inline constexpr std::string_view kCollectCutoff = "2024-06-27 00:00:00";
/// Decoded stamps less than this many seconds apart count as continuous work.
inline constexpr std::int64_t kGapSeconds = 10800;
/// Runs of fewer hours (compared in 32 bits) are not stored.
inline constexpr float kMinRunHours = 0.001f;

/// Rated hours of a battery by the well's tool combination ([5213] of the construction log):
/// with gamma ("伽马") 180 seated on a key ("下座键"), else 220 hung from above ("上悬挂"), else
/// 200; without gamma 200, 250 and 200.
float RatedHoursByTools(std::string_view tools);

/// The text of a time that a walk over stamps or construction-log rows can use: the time
/// normalised to "YYYY-MM-DD hh:mm:ss", or nothing for a text shorter than 19 characters, the
/// empty time "1900-01-01 00:00:00" and a text that names no real date-time.
std::optional<std::string> UsableTime(std::string_view text);

/// get_dring_inout_seconds: the trip time of the well's construction log between two times
/// (both inclusive; an empty `et` is no upper bound). Each row in the state "下钻" or "起钻"
/// counts the seconds to the next usable row of the window. Nothing when the window's query
/// failed, which is logged as "Query Error"; a row that cannot be read is logged as "scan Error"
/// and skipped.
std::optional<std::int64_t> GetDringInoutSeconds(core::Services& s, core::db::Pool& well, std::string_view bt,
                                                 std::string_view et);

/// Called inside a well's store transaction once the pass has read the well's stored rows and
/// removal marks, before it writes (tests make a user's change arrive there).
using StoreHook = std::function<void(const std::string& well)>;

/// collect_well_nb_1: one pass of the run collector over every well with a change record after
/// the cut-off. Every failure is logged and the pass returns normally. A well any of whose reads
/// fails keeps its rows; a failed register read changes no well; each other well of the pass gets
/// its collector rows brought to its runs in one transaction: a run is known by its well, code and
/// start, keeps its row from pass to pass, and is not stored while a removal mark of the same
/// well, code and start stands. Users' own rows are never touched and suppress nothing.
void CollectWellNb1(core::Services& s, const StoreHook& in_store = {});

/// The run collector over one well: what CollectWellNb1 does to that well, and nothing when the
/// well has no change record after the cut-off.
void CollectWellRuns(core::Services& s, const std::string& well, const StoreHook& in_store = {});

}  // namespace vesk::batteries
