#pragma once
// How the database compares the names that the battery collector matches in memory, column by
// column: a well or a code read from one column is looked up among the values of another by the
// comparison of the column that the database would compare it with.
#include "db/name_comparison.hpp"

namespace vesk::base {
class Log;
}  // namespace vesk::base
namespace vesk::db {
class Pool;
}  // namespace vesk::db

namespace vesk::shared {

/// One comparison per column that the collector's matches compare. SQLite compares bytes in all.
struct BatteryNames {
    db::NameComparison change_well;  ///< BATTERYRECORD.[6700]: which change records are one well
    db::NameComparison put_in;       ///< BATTERYRECORD.[6707]: which codes put into a well are one run
    db::NameComparison taken_out;    ///< BATTERYRECORD.[6711]: which removals end a run
    db::NameComparison registered;   ///< WellInformation.WELLNameSource: which register row names a well
    db::NameComparison run_code;     ///< analysis_battery_well.b_code: which runs one total counts
    db::NameComparison rated_code;   ///< battery_life.b_code: which rated lives a code's parts take
};

/// Start-up on SQL Server: the comparison of each of those columns by its collation (each logged
/// as db::ReadNameComparison logs it), and one error line for each group of columns that must
/// compare alike and do not: the well names of the change records, the register and the runs;
/// the codes of the change records, the runs, the totals and the rated lives.
BatteryNames ReadBatteryNames(db::Pool& main, base::Log& log);

}  // namespace vesk::shared
