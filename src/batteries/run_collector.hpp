#pragma once
// The run collector: which battery code was in which well from when to when, how many hours it
// worked there and its rated life by the well's tools, derived from the change records and the
// well's own database into the collector rows of analysis_battery_well.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "db/dialect.hpp"
#include "db/main_pool.hpp"
#include "shared/battery_names.hpp"

namespace vesk::base {
class Log;
}  // namespace vesk::base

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

/// The usable text of a time: the time normalised to "YYYY-MM-DD hh:mm:ss", or nothing for a text
/// shorter than 19 characters, the empty time "1900-01-01 00:00:00" and a text that names no real
/// date-time. The walks over stamps and construction-log rows read their times through
/// UsableTimes, which gives the same texts; this plain form is the reference it is tested against.
std::optional<std::string> UsableTime(std::string_view text);

/// Usable times (UsableTime) with their seconds since 1970, as shared::Convert2Time reads them in
/// local time, for the many stamps and construction-log rows of a pass: the local time library is
/// asked once for each hour of the calendar, and a time within the hour is the hour's start plus
/// its minutes and seconds, as long as the offset from UTC is the same at both ends of the hour
/// (else, and for an hour that Convert2Time cannot read, each time is looked up on its own).
class UsableTimes {
  public:
    struct Instant {
        std::string text;  ///< as UsableTime gives it
        std::int64_t epoch = 0;
    };
    /// The usable time of `text` with its seconds; nothing where UsableTime gives nothing.
    std::optional<Instant> Of(std::string_view text);

  private:
    /// "YYYY-MM-DD hh" to the seconds of the hour's start when one offset holds the whole hour.
    std::unordered_map<std::string, std::optional<std::int64_t>> hours_;
};

/// Called inside a well's store transaction once the pass has read the well's stored rows and
/// removal marks, before it writes (tests make a user's change arrive there).
using StoreHook = std::function<void(const std::string& well)>;

/// One pass of the run collector over every well with a change record after the cut-off. Every
/// failure is logged ("collect_well_nb ...") and the pass returns normally. A well any of whose reads
/// fails keeps its rows; a failed register read changes no well; each other well of the pass gets
/// its collector rows brought to its runs in one transaction: a run is known by its well, code and
/// start, keeps its row from pass to pass, and is not stored while a removal mark of the same
/// well, code and start stands. Each match of names is keyed as the column that it is compared
/// with compares them (`names`): a well of the change records finds its register row under any of
/// its spellings, so a spelling never makes a well look unregistered. Users' own rows are never
/// touched and suppress nothing.
void CollectRunsOfChangedWells(const db::Db& main, const shared::BatteryNames& names, const db::WellOpener& wells,
                               base::Log& log, const StoreHook& in_store = {});

}  // namespace vesk::batteries
