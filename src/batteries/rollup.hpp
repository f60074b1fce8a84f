#pragma once
// The per-battery roll-up (collect_all_nb): analysis_battery rebuilt from the runs and the rated
// lives, one row per battery code with its hours used, rated and remaining.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/battery_names.hpp"

namespace vesk::base {
class Log;
}  // namespace vesk::base
namespace vesk::db {
class Pool;
}  // namespace vesk::db

namespace vesk::batteries {

/// Rated hours per battery when neither the rated-life records nor the runs give one.
inline constexpr double kFallbackRatedHours = 200.0;

/// The parts of a battery code: the code split at every "/" (an empty part counts).
std::vector<std::string> SplitCode(std::string_view code);

/// A rated life as users typed it, in hours: a text that is not a finite decimal number
/// ("", "abc", "NaN", "inf", "1e400") counts 0.
double ParseRatedLife(std::string_view text);

/// The rated and remaining hours of one battery code.
struct RatedHours {
    std::string b_life;     ///< the rated total, "%0.2f"
    float remaining_t = 0;  ///< the rated total less the hours used; 0 when nothing is left
};

/// Rates a code of `parts` parts used for `uset` hours. `records_sum` is the sum of its parts'
/// rated lives; when it lies strictly between -1 and 1 the rated life of its runs (when that is
/// a finite value of at least 1) or 200 per battery is taken, times the number of parts.
RatedHours RateBattery(double records_sum, std::size_t parts, std::optional<float> runs_life, float uset);

/// One roll-up: one total per battery, its runs' codes matched as their column compares them
/// (`names.run_code`) and its parts' rated lives as theirs does (`names.rated_code`). Failures are
/// logged ("collect_all_nb err:" for a read, "%s err:%s" for a write). The table is replaced in
/// one transaction, so readers never see it empty or half filled; a total that cannot be stored is
/// left out and the others are stored, while a failure that stops every write (the begin, the
/// delete of the last totals, the commit) keeps the last complete totals. Never throws.
void RollUpTotals(db::Pool& main, const shared::BatteryNames& names, base::Log& log);

}  // namespace vesk::batteries
