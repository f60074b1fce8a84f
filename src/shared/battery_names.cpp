#include "shared/battery_names.hpp"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "base/log.hpp"

namespace vesk::shared {
namespace {

/// A column and how it compares names.
struct Column {
    std::string name;  ///< "table.column", as the log names it
    db::NameComparison names;
};

Column Read(db::Pool& main, base::Log& log, const std::string& table, const std::string& column) {
    return Column{table + "." + column, db::ReadNameComparison(main, log, table, column)};
}

/// SQL Server gives collation names as they were declared; some engines in lower case.
bool SameCollation(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

/// Logs once when the columns of `group`, whose names the collector matches with one another,
/// do not all compare by one collation.
void LogDisagreement(base::Log& log, const char* what, const std::vector<const Column*>& group) {
    const bool alike = std::all_of(group.begin(), group.end(), [&](const Column* c) {
        return SameCollation(c->names.collation(), group.front()->names.collation());
    });
    if (alike) return;
    std::string columns;
    for (const Column* c : group) {
        if (!columns.empty()) columns += ", ";
        columns += c->name + " " + (c->names.collation().empty() ? "(exact text)" : c->names.collation());
    }
    log.Error("battery %s compare differently: %s; each is matched by the column it is compared with", what, columns);
}

}  // namespace

BatteryNames ReadBatteryNames(db::Pool& main, base::Log& log) {
    const Column change_well = Read(main, log, "BATTERYRECORD", "6700");
    const Column put_in = Read(main, log, "BATTERYRECORD", "6707");
    const Column taken_out = Read(main, log, "BATTERYRECORD", "6711");
    const Column registered = Read(main, log, "WellInformation", "WELLNameSource");
    const Column run_well = Read(main, log, "analysis_battery_well", "wellname");
    const Column run_code = Read(main, log, "analysis_battery_well", "b_code");
    const Column total_code = Read(main, log, "analysis_battery", "battery_code");
    const Column rated_code = Read(main, log, "battery_life", "b_code");
    LogDisagreement(log, "well names", {&change_well, &registered, &run_well});
    LogDisagreement(log, "codes", {&put_in, &taken_out, &run_code, &total_code, &rated_code});
    return BatteryNames{change_well.names, put_in.names,   taken_out.names,
                        registered.names,  run_code.names, rated_code.names};
}

}  // namespace vesk::shared
