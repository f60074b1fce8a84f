// Storing a well's runs into its collector rows, in one transaction per well.
#include <cstdint>
#include <exception>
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

using db::Dialect;
using model::Well_battery_info;

/// What identifies a run of a well: the key of its code as the database compares codes
/// (Dialect::NameKey) and its start as the collector derives it.
using RunKey = std::pair<std::string, std::string>;

RunKey KeyOf(const Dialect& dialect, const Well_battery_info& run) { return {dialect.NameKey(run.b_code), run.bt}; }

/// The run identity in columns `col` (code) and `col` + 1 (start) of the current row; nothing
/// when one of them is NULL or cannot be read. A start stored as a date-time reads as the
/// collector wrote it.
std::optional<RunKey> KeyOf(const Dialect& dialect, const db::Rows& rows, int col) {
    try {
        if (rows.IsNull(col) || rows.IsNull(col + 1)) return std::nullopt;
        std::string start = rows.DateTime(col + 1);
        if (start.size() >= 19) start = shared::NormalizeTime(start);
        return RunKey{dialect.NameKey(rows.Text(col)), std::move(start)};
    } catch (const db::Error&) {
        return std::nullopt;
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
    row.sid = TextOf(rows, 3);
    row.iid = TextOf(rows, 4);
    row.et = TextOf(rows, 5);
    row.use_t = Real32Of(rows, 6);
    row.account = TextOf(rows, 7);
    try {
        row.service_type = rows.IntOrNull(8);
    } catch (const db::Error&) {
    }
    row.b_life = Real32Of(rows, 9);
    return row;
}

}  // namespace

void StoreWell(const db::Db& main_db, base::Log& log, const WellRuns& well, const StoreHook& in_store) {
    const Dialect& dialect = main_db.dialect;
    const char* statement = "BEGIN TRANSACTION";
    try {
        db::Transaction tx(main_db.pool);
        // The collector rows first, then the marks: a row that a user takes over in between is
        // then known by its mark, and every write below leaves a row alone once a user has it.
        statement = sql::kCollectorRowsOf;
        std::map<RunKey, StoredRow> stored;
        std::vector<std::int64_t> stale;  // rows of no run, or a second row of one
        auto rows = tx.QueryAll(statement, {well.name});
        while (rows.Next()) {
            const auto id = rows.IntOrNull(0);
            if (!id) continue;
            auto key = KeyOf(dialect, rows, 1);
            if (!key || !stored.emplace(std::move(*key), ReadStoredRow(rows, *id)).second) stale.push_back(*id);
        }
        statement = sql::kRemovalMarksOf;
        std::set<RunKey> removed;
        auto marks = tx.QueryAll(statement, {well.name});
        while (marks.Next()) {
            if (auto key = KeyOf(dialect, marks, 0)) removed.insert(std::move(*key));
        }
        if (in_store) in_store(well.name);

        for (const auto& run : well.runs) {
            if (!(run.uset >= kMinRunHours)) continue;
            const RunKey key = KeyOf(dialect, run);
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
