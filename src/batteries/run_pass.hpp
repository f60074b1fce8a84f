#pragma once
// The stages of a run collector pass, in the order the pass takes them: its scope (which wells and
// runs it covers, with each run's start and end, from the change records), the measuring of each
// well's runs in the well's own database, and the storing of a well's runs into its collector rows.
#include <string>
#include <vector>

#include "batteries/run_collector.hpp"
#include "db/dialect.hpp"
#include "db/main_pool.hpp"
#include "model/battery.hpp"
#include "shared/battery_names.hpp"

namespace vesk::base {
class Log;
}  // namespace vesk::base
namespace vesk::model {
struct wellData;
}

namespace vesk::batteries::run_pass {

/// A well of the pass with the runs formed for it.
struct WellRuns {
    std::string name;  ///< the spelling of its first change record
    /// Every spelling of the well that its change records hold, `name` first: the register and
    /// the stored rows are looked up under each, since their columns may tell them apart.
    std::vector<std::string> spellings;
    std::vector<model::Well_battery_info> runs;
    bool failed = false;  ///< one of its reads failed: its rows stay as they are
};

// --- Scope (run_scope.cpp) ---

/// The wells of the pass with one run per code put in after the cut-off, in the database's order
/// of wells and codes. Wells and codes are matched as the change records' columns compare them
/// (`names.change_well`, `names.put_in`): spellings that a column takes for the same name are one
/// well, or one run of a well (FindStartsAndEnds says under which spelling). Throws when the read
/// fails.
std::vector<WellRuns> ReadScope(db::Pool& main, const shared::BatteryNames& names, const std::string& cutoff);

/// Each run's start (with its instrument) and end, from one read of its well's change records,
/// oldest first: the first put-in of the code that reads starts the run, and the last removal of
/// it that is not before the start ends it. Wells, codes put in and codes taken out are matched as
/// their columns compare them. A well is named by the spelling of its first record and a run by
/// that of the record that starts it, so that spellings the columns take for one do not change
/// from pass to pass; the well's other spellings found there join its `spellings`. Throws when
/// the read fails.
void FindStartsAndEnds(db::Pool& main, const shared::BatteryNames& names, const std::string& cutoff,
                       std::vector<WellRuns>& wells);

// --- Windows and measuring (run_measure.cpp) ---

/// Logs each run of a well as the pass formed it, measures the runs in the well's database and
/// logs each one's hours after it. The runs of a well that the register does not name (`data` is
/// null or names no database) keep 0 hours, each logged with "no wellname"; when the well's
/// database cannot be opened, each run is logged with the error and the well fails. A failed read
/// fails the well too; its lines come before the runs' lines.
void MeasureWell(const db::WellOpener& wells, base::Log& log, const db::Dialect& dialect, const model::wellData* data,
                 UsableTimes& times, WellRuns& well);

// --- Storing (run_store.cpp) ---

/// Stores one well's runs of at least kMinRunHours in one transaction: a run keeps its collector
/// row (and the row its ID) from pass to pass, a new run gets a row, and the collector rows of
/// runs no longer stored go. A run that users removed or changed (a removal mark of the same code
/// and start) is not stored. The well's rows and marks are those that the runs' table finds under
/// one of its spellings and whose name the change records take for the well's; their codes match
/// a run's as the change records compare codes put in. A failing statement is logged and leaves
/// the well as it was.
void StoreWell(db::Pool& main, const shared::BatteryNames& names, base::Log& log, const WellRuns& well,
               const StoreHook& in_store);

}  // namespace vesk::batteries::run_pass
