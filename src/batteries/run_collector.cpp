// The run collector pass: its scope, then each well's runs measured and stored.
#include "batteries/run_collector.hpp"

#include <exception>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/log.hpp"
#include "batteries/run_pass.hpp"
#include "db/db.hpp"
#include "model/well_register.hpp"
#include "shared/well_register.hpp"

namespace vesk::batteries {
namespace {

/// The register's row of a well: the one that its first spelling (in the order the change records
/// gave them) finds, as the register's column compares names; null when none finds one.
const model::wellData* Registered(const std::unordered_map<std::string, model::wellData>& well_map,
                                  const db::NameComparison& registered, const run_pass::WellRuns& well) {
    for (const auto& spelling : well.spellings) {
        if (const auto it = well_map.find(registered.Key(spelling)); it != well_map.end()) return &it->second;
    }
    return nullptr;
}

}  // namespace

void CollectRunsOfChangedWells(const db::Db& main, const shared::BatteryNames& names, const db::WellOpener& opener,
                               base::Log& log, const StoreHook& in_store) {
    using namespace run_pass;
    // The register, by the key under which its column compares the wells' names. Without it no
    // well can be judged, so nothing changes.
    auto registered = shared::GetWellData(main.pool, log, true);
    if (registered.error) return;
    std::unordered_map<std::string, model::wellData> well_map;
    for (auto& w : registered.wells) {
        // Newest first: the older registration wins.
        well_map.insert_or_assign(names.registered.Key(w.wellNameSource), std::move(w));
    }

    // The wells with change records after the cut-off, one run per well and code, with its start
    // and end. Without them no run can be told, so nothing changes.
    const std::string cutoff = main.dialect.DateTimeParam(kCollectCutoff);
    std::vector<WellRuns> wells;
    try {
        wells = ReadScope(main.pool, names, cutoff);
        FindStartsAndEnds(main.pool, names, cutoff, wells);
    } catch (const std::exception& e) {
        log.Error("collect_well_nb err:", e.what());
        return;
    }

    // Each well's runs with their hours and rated lives; then the well's rows.
    UsableTimes times;
    for (auto& well : wells) {
        const model::wellData* data = Registered(well_map, names.registered, well);
        if (data) {
            for (auto& run : well.runs) {
                run.Cloud_account = data->Cloud_account;
                run.service_type = data->service_type;
            }
        }
        MeasureWell(opener, log, main.dialect, data, times, well);
        if (!well.failed && !well.runs.empty()) StoreWell(main.pool, names, log, well, in_store);
    }
}

}  // namespace vesk::batteries
