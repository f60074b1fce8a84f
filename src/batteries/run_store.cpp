// Storing a well's runs into its collector rows, in one transaction per well.
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/decimal.hpp"
#include "base/log.hpp"
#include "batteries/run_pass.hpp"
#include "batteries/runs.hpp"
#include "batteries/sql.hpp"
#include "db/db.hpp"
#include "shared/display.hpp"

namespace vesk::batteries::run_pass {
namespace {

using model::Well_battery_info;

/// What identifies a run of a well: the key of its code as the change records compare codes put in
/// (the pass formed its runs by it) and its start as the collector derives it.
using RunKey = std::pair<std::string, std::string>;

RunKey KeyOf(const shared::BatteryNames& names, const Well_battery_info& run) {
    return {names.put_in.Key(run.b_code), run.bt};
}

/// The run identity in columns `col` (code) and `col` + 1 (start) of the current row; nothing
/// when one of them is NULL or cannot be read. A start stored as a date-time reads as the
/// collector wrote it.
std::optional<RunKey> KeyOf(const shared::BatteryNames& names, const db::Rows& rows, int col) {
    try {
        if (rows.IsNull(col) || rows.IsNull(col + 1)) return std::nullopt;
        std::string start = rows.DateTime(col + 1);
        if (start.size() >= 19) start = shared::NormalizeTime(start);
        return RunKey{names.put_in.Key(rows.Text(col)), std::move(start)};
    } catch (const db::Error&) {
        return std::nullopt;
    }
}

/// Calls `each` once for every row of `statement` (whose first column is the row's well name, its
/// one parameter a spelling) that belongs to the well: the statement is read for each spelling of
/// the well, as the runs' table compares names, and a row is the well's when the change records
/// take its name for the well's. So the table's column finds the rows under every spelling that
/// the change records hold, and never hands the well the rows of another well that the change
/// records tell apart. A row whose name cannot be read is passed over.
void ForEachRowOfWell(db::Transaction& tx, const shared::BatteryNames& names, const WellRuns& well,
                      const char* statement, const std::function<void(const db::Rows&)>& each) {
    const std::string key = names.change_well.Key(well.name);
    std::set<std::string> done;  // names whose rows an earlier spelling's read gave: all of them
    for (const auto& spelling : well.spellings) {
        std::set<std::string> found;
        auto rows = tx.QueryAll(statement, {spelling});
        while (rows.Next()) {
            auto name = TextOf(rows, 0);
            if (!name || done.contains(*name) || names.change_well.Key(*name) != key) continue;
            each(rows);
            found.insert(std::move(*name));
        }
        done.merge(found);
    }
}

/// A stored collector row with what the pass writes into it (nothing for a value that is NULL or
/// cannot be read).
struct StoredRow {
    std::int64_t id = 0;
    std::optional<std::string> sid, iid, et, account;
    std::optional<float> use_t, b_life;
    std::optional<std::int64_t> service_type;

    /// Whether the row holds `run` already, so that writing it would change nothing.
    bool Holds(const Well_battery_info& run) const {
        return sid == run.sid && iid == run.iid && et == run.et && use_t == run.uset && account == run.Cloud_account &&
               service_type == run.service_type && b_life == run.b_life;
    }
};

/// The stored row of kCollectorRowsOf's current row, whose ID is `id`.
StoredRow ReadStoredRow(const db::Rows& rows, std::int64_t id) {
    StoredRow row;
    row.id = id;
    row.sid = TextOf(rows, 4);
    row.iid = TextOf(rows, 5);
    row.et = TextOf(rows, 6);
    row.use_t = Real32Of(rows, 7);
    row.account = TextOf(rows, 8);
    try {
        row.service_type = rows.IntOrNull(9);
    } catch (const db::Error&) {
    }
    row.b_life = Real32Of(rows, 10);
    return row;
}

}  // namespace

void StoreWell(db::Pool& main, const shared::BatteryNames& names, base::Log& log, const WellRuns& well,
               const StoreHook& in_store) {
    const char* statement = "BEGIN TRANSACTION";
    try {
        db::Transaction tx(main);
        // The collector rows first, then the marks: a row that a user takes over in between is
        // then known by its mark, and every write below leaves a row alone once a user has it.
        statement = sql::kCollectorRowsOf;
        std::map<RunKey, StoredRow> stored;
        std::vector<std::int64_t> stale;  // rows of no run, or a second row of one
        ForEachRowOfWell(tx, names, well, statement, [&](const db::Rows& rows) {
            const auto id = rows.IntOrNull(1);
            if (!id) return;
            auto key = KeyOf(names, rows, 2);
            if (!key) {
                stale.push_back(*id);
                return;
            }
            // A run keeps its oldest row, whichever spelling's read gave it first.
            auto row = ReadStoredRow(rows, *id);
            if (auto [at, added] = stored.try_emplace(std::move(*key), row); !added) {
                if (row.id < at->second.id) std::swap(row, at->second);
                stale.push_back(row.id);
            }
        });
        statement = sql::kRemovalMarksOf;
        std::set<RunKey> removed;
        ForEachRowOfWell(tx, names, well, statement, [&](const db::Rows& rows) {
            if (auto key = KeyOf(names, rows, 1)) removed.insert(std::move(*key));
        });
        if (in_store) in_store(well.name);

        for (const auto& run : well.runs) {
            if (!(run.uset >= kMinRunHours)) continue;
            const RunKey key = KeyOf(names, run);
            if (removed.contains(key)) continue;
            const auto uset = base::ShortestF32Value(run.uset);
            const auto b_life = base::ShortestF32Value(run.b_life);
            if (const auto row = stored.find(key); row != stored.end()) {
                if (!row->second.Holds(run)) {
                    statement = sql::kUpdateCollectorRow;
                    tx.Exec(statement, {run.sid, run.iid, run.et, uset, run.Cloud_account, run.service_type, b_life,
                                        row->second.id});
                }
                stored.erase(row);
                continue;
            }
            statement = sql::kInsertRun;
            tx.Exec(statement, {run.wellname, run.sid, run.iid, run.b_code, run.bt, run.et, uset, std::int64_t{0},
                                run.Cloud_account, run.service_type, b_life});
        }
        statement = sql::kDeleteCollectorRow;
        for (const auto& [key, row] : stored) stale.push_back(row.id);
        for (const auto id : stale) tx.Exec(statement, {id});
        statement = "COMMIT TRANSACTION";
        tx.Commit();
    } catch (const std::exception& e) {
        log.Error("%s err:%s", statement, e.what());
    }
}

}  // namespace vesk::batteries::run_pass
