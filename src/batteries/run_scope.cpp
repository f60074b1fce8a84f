// The scope of a run collector pass: the wells with change records after the cut-off, one run per
// well and code, with each run's start and end.
#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "batteries/run_pass.hpp"
#include "batteries/runs.hpp"
#include "batteries/sql.hpp"
#include "db/db.hpp"
#include "db/read_rows.hpp"
#include "shared/display.hpp"

namespace vesk::batteries::run_pass {
namespace {

using model::Well_battery_info;

/// A row of sql::kChangedCodes: a well and a code put in there, each nothing when it cannot be
/// read (NULL); the code is read only with the well.
struct ChangedCode {
    std::optional<std::string> well;
    std::optional<std::string> code;
};

ChangedCode ChangedCodeFromRow(db::Rows& rows) {
    ChangedCode row;
    row.well = TextOf(rows, 0);
    if (row.well) row.code = TextOf(rows, 1);
    return row;
}

/// Adds `spelling` to the well's spellings unless it is there; `first`: it names the well.
void AddSpelling(WellRuns& well, const std::string& spelling, bool first) {
    auto at = std::find(well.spellings.begin(), well.spellings.end(), spelling);
    if (at == well.spellings.end()) at = well.spellings.insert(well.spellings.end(), spelling);
    if (first) {
        std::rotate(well.spellings.begin(), at, at + 1);
        well.name = spelling;
    }
}

}  // namespace

std::vector<WellRuns> ReadScope(db::Pool& main, const shared::BatteryNames& names, const std::string& cutoff) {
    auto rows = main.QueryAll(sql::kChangedCodes, {cutoff});
    std::vector<WellRuns> wells;
    std::unordered_map<std::string, std::size_t> well_at;   // by key
    std::vector<std::unordered_set<std::string>> codes_of;  // the code keys of each well
    for (auto& row : db::ReadRows(rows, ChangedCodeFromRow, db::kSkipQuietly)) {
        if (!row.well) continue;
        const auto [at, added] = well_at.try_emplace(names.change_well.Key(*row.well), wells.size());
        if (added) {
            wells.push_back(WellRuns{*row.well, {*row.well}, {}, false});
            codes_of.emplace_back();
        }
        WellRuns& well = wells[at->second];
        AddSpelling(well, *row.well, false);
        if (!row.code || !codes_of[at->second].insert(names.put_in.Key(*row.code)).second) continue;
        Well_battery_info run;
        run.wellname = well.name;
        run.b_code = std::move(*row.code);
        well.runs.push_back(std::move(run));
    }
    return wells;
}

void FindStartsAndEnds(db::Pool& main, const shared::BatteryNames& names, const std::string& cutoff,
                       std::vector<WellRuns>& wells) {
    struct Found {
        Well_battery_info* run;
        bool started = false;
        std::vector<std::string> removals;  ///< the times of its removals, in read order
    };
    /// A well's runs by the key of their code as codes put in compare, and as codes taken out
    /// compare (where several runs may share one).
    struct Runs {
        WellRuns* well;
        bool named = false;  ///< its first record, which names it, was read
        std::unordered_map<std::string, Found> put_in;
        std::unordered_map<std::string, std::vector<Found*>> taken_out;
    };
    std::unordered_map<std::string, Runs> runs;  // by the well's key
    for (auto& well : wells) {
        auto& of_well = runs.try_emplace(names.change_well.Key(well.name), Runs{&well, false, {}, {}}).first->second;
        for (auto& run : well.runs) {
            Found& found =
                of_well.put_in.try_emplace(names.put_in.Key(run.b_code), Found{&run, false, {}}).first->second;
            of_well.taken_out[names.taken_out.Key(run.b_code)].push_back(&found);
        }
    }
    auto rows = main.Query(sql::kChangesOfChangedWells, {cutoff});
    while (rows.Next()) {
        const auto name = TextOf(rows, 0);
        if (!name) continue;
        const auto well = runs.find(names.change_well.Key(*name));
        if (well == runs.end()) continue;
        AddSpelling(*well->second.well, *name, !well->second.named);
        well->second.named = true;
        if (auto code = TextOf(rows, 4)) {
            const auto it = well->second.put_in.find(names.put_in.Key(*code));
            if (Found* in = it == well->second.put_in.end() ? nullptr : &it->second; in && !in->started) {
                try {
                    std::string time = rows.DateTime(1);
                    std::string sid = rows.Text(2);
                    std::string iid = rows.Text(3);
                    in->run->b_code = std::move(*code);  // the spelling of the record that starts it
                    in->run->sid = std::move(sid);
                    in->run->iid = std::move(iid);
                    if (time.size() >= 19) in->run->bt = shared::NormalizeTime(time);
                    in->started = true;
                } catch (const db::Error&) {
                    // The next put-in that reads starts the run.
                }
            }
        }
        if (const auto code = TextOf(rows, 5)) {
            const auto it = well->second.taken_out.find(names.taken_out.Key(*code));
            if (it == well->second.taken_out.end()) continue;
            try {
                const std::string time = rows.DateTime(1);
                for (Found* out : it->second) out->removals.push_back(time);
            } catch (const db::Error&) {
                // A removal without a time that reads ends nothing.
            }
        }
    }
    for (auto& [key, of_well] : runs) {
        for (auto& run : of_well.well->runs) run.wellname = of_well.well->name;
        for (auto& [code, found] : of_well.put_in) {
            for (auto& time : found.removals) {
                if (time.size() < 19) continue;
                time = shared::NormalizeTime(time);
                if (!(time < found.run->bt)) found.run->et = std::move(time);
            }
        }
    }
}

}  // namespace vesk::batteries::run_pass
