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

void CollectRunsOfChangedWells(const db::Db& main, const db::WellOpener& opener, base::Log& log,
                               const StoreHook& in_store) {
    using namespace run_pass;
    // The register, by the key under which the database compares the wells' names with those of
    // the change records (Dialect::NameKey). Without it no well can be judged, so nothing changes.
    auto registered = shared::GetWellData(main.pool, log, true);
    if (registered.error) return;
    std::unordered_map<std::string, model::wellData> well_map;
    for (auto& w : registered.wells) {
        // Newest first: the older registration wins.
        well_map.insert_or_assign(main.dialect.NameKey(w.wellNameSource), std::move(w));
    }

    // The wells with change records after the cut-off, one run per well and code, with its start
    // and end. Without them no run can be told, so nothing changes.
    const std::string cutoff = main.dialect.DateTimeParam(kCollectCutoff);
    std::vector<WellRuns> wells;
    try {
        wells = ReadScope(main, cutoff);
        FindStartsAndEnds(main, cutoff, wells);
    } catch (const std::exception& e) {
        log.Error("collect_well_nb err:", e.what());
        return;
    }

    // Each well's runs with their hours and rated lives; then the well's rows.
    UsableTimes times;
    for (auto& well : wells) {
        const auto it = well_map.find(main.dialect.NameKey(well.name));
        const model::wellData* data = it == well_map.end() ? nullptr : &it->second;
        if (data) {
            for (auto& run : well.runs) {
                run.Cloud_account = data->Cloud_account;
                run.service_type = data->service_type;
            }
        }
        MeasureWell(opener, log, main.dialect, data, times, well);
        if (!well.failed && !well.runs.empty()) StoreWell(main, log, well, in_store);
    }
}

}  // namespace vesk::batteries
