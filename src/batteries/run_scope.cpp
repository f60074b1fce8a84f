// The scope of a run collector pass: the wells with change records after the cut-off, one run per
// well and code, with each run's start and end.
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

}  // namespace

std::vector<WellRuns> ReadScope(const db::Db& db, const std::string& cutoff) {
    auto rows = db.pool.QueryAll(sql::kChangedCodes, {cutoff});
    std::vector<WellRuns> wells;
    std::unordered_map<std::string, std::size_t> well_at;   // by key
    std::vector<std::unordered_set<std::string>> codes_of;  // the code keys of each well
    for (auto& row : db::ReadRows(rows, ChangedCodeFromRow, db::kSkipQuietly)) {
        if (!row.well) continue;
        const auto [at, added] = well_at.try_emplace(db.dialect.NameKey(*row.well), wells.size());
        if (added) {
            wells.push_back(WellRuns{std::move(*row.well), {}, false});
            codes_of.emplace_back();
        }
        WellRuns& well = wells[at->second];
        if (!row.code || !codes_of[at->second].insert(db.dialect.NameKey(*row.code)).second) continue;
        Well_battery_info run;
        run.wellname = well.name;
        run.b_code = std::move(*row.code);
        well.runs.push_back(std::move(run));
    }
    return wells;
}

void FindStartsAndEnds(const db::Db& db, const std::string& cutoff, std::vector<WellRuns>& wells) {
    struct Found {
        Well_battery_info* run;
        bool started = false;
        std::vector<std::string> removals;  ///< the times of its removals, in read order
    };
    std::unordered_map<std::string, std::unordered_map<std::string, Found>> runs;  // well, then code
    for (auto& well : wells) {
        auto& codes = runs[db.dialect.NameKey(well.name)];
        for (auto& run : well.runs) codes.emplace(db.dialect.NameKey(run.b_code), Found{&run, false, {}});
    }
    auto rows = db.pool.Query(sql::kChangesOfChangedWells, {cutoff});
    while (rows.Next()) {
        const auto name = TextOf(rows, 0);
        if (!name) continue;
        const auto well = runs.find(db.dialect.NameKey(*name));
        if (well == runs.end()) continue;
        const auto of_code = [&](int col) -> Found* {
            const auto code = TextOf(rows, col);
            if (!code) return nullptr;
            const auto it = well->second.find(db.dialect.NameKey(*code));
            return it == well->second.end() ? nullptr : &it->second;
        };
        if (Found* in = of_code(4); in && !in->started) {
            try {
                std::string time = rows.DateTime(1);
                std::string sid = rows.Text(2);
                std::string iid = rows.Text(3);
                in->run->sid = std::move(sid);
                in->run->iid = std::move(iid);
                if (time.size() >= 19) in->run->bt = shared::NormalizeTime(time);
                in->started = true;
            } catch (const db::Error&) {
                // The next put-in that reads starts the run.
            }
        }
        if (Found* out = of_code(5)) {
            try {
                out->removals.push_back(rows.DateTime(1));
            } catch (const db::Error&) {
                // A removal without a time that reads ends nothing.
            }
        }
    }
    for (auto& [well, codes] : runs) {
        for (auto& [code, found] : codes) {
            for (auto& time : found.removals) {
                if (time.size() < 19) continue;
                time = shared::NormalizeTime(time);
                if (!(time < found.run->bt)) found.run->et = std::move(time);
            }
        }
    }
}

}  // namespace vesk::batteries::run_pass
