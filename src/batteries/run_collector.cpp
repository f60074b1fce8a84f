// The run collector pass and the trip time of a well's construction log.
#include "batteries/run_collector.hpp"

#include <chrono>
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/decimal.hpp"
#include "batteries/sql.hpp"
#include "db/db.hpp"
#include "db/dialect.hpp"
#include "db/main_pool.hpp"
#include "model/battery.hpp"
#include "model/json.hpp"
#include "shared/display.hpp"
#include "shared/services.hpp"
#include "wells/well_register.hpp"

namespace vesk::batteries {
namespace {

using core::db::Dialect;
using core::db::Params;
using model::Well_battery_info;

constexpr std::string_view kNoTime = "1900-01-01 00:00:00";
constexpr std::string_view kRunningIn = "下钻";
constexpr std::string_view kPullingOut = "起钻";

/// Seconds since 1970 of a usable time.
std::int64_t EpochSeconds(std::string_view usable) {
    return std::chrono::duration_cast<std::chrono::seconds>(core::Convert2Time(usable).time_since_epoch()).count();
}

/// A text column of the current row, or nothing when it cannot be read (NULL).
std::optional<std::string> TextOf(const core::db::Rows& rows, int col) {
    try {
        return rows.Text(col);
    } catch (const core::db::Error&) {
        return std::nullopt;
    }
}

/// A well of the pass with the runs formed for it.
struct WellRuns {
    std::string name;
    std::vector<Well_battery_info> runs;
    bool failed = false;  ///< one of its reads failed: its rows stay as they are
};

/// What a run's well database gives it.
struct Measured {
    std::int64_t seconds = 0;
    float b_life = 0;
};

/// The run's start (with its instrument) and its end. False when a query failed (logged).
bool FindStartAndEnd(core::Services& s, Well_battery_info& run) {
    try {
        auto rows = s.main.QueryAll(sql::kPutIns, {run.wellname, run.b_code});
        while (rows.Next()) {
            std::string time, sid, iid;
            try {
                time = rows.DateTime(0);
                sid = rows.Text(1);
                iid = rows.Text(2);
            } catch (const core::db::Error&) {
                continue;
            }
            run.sid = std::move(sid);
            run.iid = std::move(iid);
            if (time.size() >= 19) run.bt = core::NormalizeTime(time);
            break;
        }
    } catch (const std::exception& e) {
        s.log.Error("collect_well_nb err:", e.what());
        return false;
    }
    try {
        auto rows = s.main.QueryAll(sql::kRemovals, {run.wellname, run.b_code});
        while (rows.Next()) {
            std::string time;
            try {
                time = rows.DateTime(0);
            } catch (const core::db::Error&) {
                continue;
            }
            if (time.size() < 19) continue;
            time = core::NormalizeTime(time);
            if (!(time < run.bt)) run.et = std::move(time);
        }
    } catch (const std::exception& e) {
        s.log.Error("collect_well_nb err:", e.what());
        return false;
    }
    return true;
}

/// The run's working seconds and rated life from its well's database. Nothing when a
/// read failed (logged).
std::optional<Measured> Measure(core::Services& s, core::db::Pool& well, const Well_battery_info& run) {
    Measured m;
    std::optional<std::string> last;
    core::db::Rows stamps = [&]() -> core::db::Rows {
        Params params{s.dialect.DateTimeParam(run.bt)};
        if (run.et.empty()) return well.QueryAll(sql::kStampsFrom, params);
        params.emplace_back(s.dialect.DateTimeParam(run.et));
        return well.QueryAll(sql::kStampsBetween, params);
    }();
    while (stamps.Next()) {
        std::string text;
        try {
            text = stamps.DateTime(0);
        } catch (const core::db::Error&) {
            continue;
        }
        auto stamp = UsableTime(text);
        if (!stamp) continue;
        std::optional<std::int64_t> add;
        if (!last) {
            add = GetDringInoutSeconds(s, well, run.bt, *stamp);
        } else if (const std::int64_t gap = EpochSeconds(*stamp) - EpochSeconds(*last); gap < kGapSeconds) {
            add = gap;
        } else {
            add = GetDringInoutSeconds(s, well, *last, *stamp);
        }
        if (!add) return std::nullopt;
        m.seconds += *add;
        last = std::move(stamp);
    }
    if (last) {
        const auto tail = GetDringInoutSeconds(s, well, *last, run.et);
        if (!tail) return std::nullopt;
        m.seconds += *tail;
    }

    const std::string from = "from [EQUIPMENTRECORDS] where ";
    auto tools = last ? well.QueryAll(s.dialect.Select(1, "[5213]", from + sql::kToolsBeforeWhere),
                                      {Dialect::DateTimeBound(*last)})
                      : well.QueryAll(s.dialect.Select(1, "[5213]", from + sql::kToolsNewestWhere));
    if (tools.Next()) {
        if (const auto text = TextOf(tools, 0)) m.b_life = RatedHoursByTools(*text);
    }
    return m;
}

/// Logs a run, measures it in its well's database and logs its hours. False
/// when the well could not be read.
bool MeasureRun(core::Services& s, const std::map<std::string, model::wellData>& well_map, Well_battery_info& run) {
    s.log.Info("wellname:%s ", model::Encode(run));
    const auto it = well_map.find(run.wellname);
    if (it == well_map.end() || it->second.wellName.empty()) {
        s.log.Info("no wellname:%s", run.wellname);
        return true;
    }
    std::string error;
    const std::unique_ptr<core::db::Pool> well = core::db::GetOdbcConn(s.settings, s.log, it->second.wellName, &error);
    if (!well) {
        s.log.Info("collect_well_nb Connecting Error", error);
        return false;
    }
    std::optional<Measured> m;
    try {
        m = Measure(s, *well, run);
    } catch (const std::exception& e) {
        s.log.Error("collect_well_nb err:", e.what());
    }
    if (!m) return false;
    run.b_life = m->b_life;
    run.uset = static_cast<float>(m->seconds) / 3600.0f;
    s.log.Info("wellname:%s ust %v", run.wellname, core::ShortestF32Value(run.uset));
    return true;
}

/// What identifies a run of a well: its code and its start as the collector derives it.
using RunKey = std::pair<std::string, std::string>;

/// The run identity in columns `col` (code) and `col` + 1 (start) of the current row; nothing
/// when one of them is NULL or cannot be read. A start stored as a date-time reads as the
/// collector wrote it.
std::optional<RunKey> KeyOf(const core::db::Rows& rows, int col) {
    try {
        if (rows.IsNull(col) || rows.IsNull(col + 1)) return std::nullopt;
        std::string start = rows.DateTime(col + 1);
        if (start.size() >= 19) start = core::NormalizeTime(start);
        return RunKey{rows.Text(col), std::move(start)};
    } catch (const core::db::Error&) {
        return std::nullopt;
    }
}

/// Stores one well's runs of at least kMinRunHours in one transaction: a run keeps its collector
/// row (and the row its ID) from pass to pass, a new run gets a row, and the collector rows of
/// runs no longer stored go. A run that users removed or changed (a removal mark of the same code
/// and start) is not stored. A failing statement is logged and leaves the well as it was.
void StoreWell(core::Services& s, const WellRuns& well, const StoreHook& in_store) {
    const char* statement = "BEGIN TRANSACTION";
    try {
        core::db::Transaction tx(s.main);
        // The collector rows first, then the marks: a row that a user takes over in between is
        // then known by its mark, and every write below leaves a row alone once a user has it.
        statement = sql::kCollectorRowsOf;
        std::map<RunKey, std::int64_t> stored;
        std::vector<std::int64_t> stale;  // rows of no run, or a second row of one
        auto rows = tx.QueryAll(statement, {well.name});
        while (rows.Next()) {
            const auto id = rows.IntOrNull(0);
            if (!id) continue;
            auto key = KeyOf(rows, 1);
            if (!key || !stored.emplace(std::move(*key), *id).second) stale.push_back(*id);
        }
        statement = sql::kRemovalMarksOf;
        std::set<RunKey> removed;
        auto marks = tx.QueryAll(statement, {well.name});
        while (marks.Next()) {
            if (auto key = KeyOf(marks, 0)) removed.insert(std::move(*key));
        }
        if (in_store) in_store(well.name);

        for (const auto& run : well.runs) {
            if (!(run.uset >= kMinRunHours)) continue;
            RunKey key{run.b_code, run.bt};
            if (removed.contains(key)) continue;
            const auto uset = core::ShortestF32Value(run.uset);
            const auto b_life = core::ShortestF32Value(run.b_life);
            if (const auto row = stored.find(key); row != stored.end()) {
                statement = sql::kUpdateCollectorRow;
                tx.Exec(statement,
                        {run.sid, run.iid, run.et, uset, run.Cloud_account, run.service_type, b_life, row->second});
                stored.erase(row);
                continue;
            }
            statement = sql::kInsertRun;
            tx.Exec(statement, {run.wellname, run.sid, run.iid, run.b_code, run.bt, run.et, uset, std::int64_t{0},
                                run.Cloud_account, run.service_type, b_life});
        }
        statement = sql::kDeleteCollectorRow;
        for (const auto& [key, id] : stored) stale.push_back(id);
        for (const auto id : stale) tx.Exec(statement, {id});
        statement = "COMMIT TRANSACTION";
        tx.Commit();
    } catch (const std::exception& e) {
        s.log.Error("%s err:%s", statement, e.what());
    }
}

/// Forms the runs of a well (one per code put in after the cut-off), finds their starts and ends
/// and measures them; a failed read is logged and marks the well failed.
void DeriveRuns(core::Services& s, const std::map<std::string, model::wellData>& well_map, const std::string& cutoff,
                WellRuns& well) {
    const auto it = well_map.find(well.name);
    try {
        auto rows = s.main.QueryAll(sql::kChangedCodes, {well.name, cutoff});
        while (rows.Next()) {
            auto code = TextOf(rows, 0);
            if (!code) continue;
            Well_battery_info run;
            run.wellname = well.name;
            run.b_code = std::move(*code);
            if (it != well_map.end()) {
                run.Cloud_account = it->second.Cloud_account;
                run.service_type = it->second.service_type;
            }
            well.runs.push_back(std::move(run));
        }
    } catch (const std::exception& e) {
        s.log.Error("collect_well_nb err:", e.what());
        well.runs.clear();
        well.failed = true;
        return;
    }
    for (auto& run : well.runs) {
        if (!FindStartAndEnd(s, run)) well.failed = true;
    }
    for (auto& run : well.runs) {
        if (!MeasureRun(s, well_map, run)) well.failed = true;
    }
}

/// A pass of the run collector over the wells in its scope, or over `only` alone.
void Collect(core::Services& s, const std::string* only, const StoreHook& in_store) {
    // The register. Without it no well can be judged, so nothing changes.
    auto reg = wells::GetWellData(s, true);
    if (reg.error) return;
    std::map<std::string, model::wellData> well_map;
    for (auto& w : reg.wells) {
        std::string name = w.wellNameSource;
        well_map.insert_or_assign(std::move(name), std::move(w));  // newest first: the older registration wins
    }

    // The wells with change records after the cut-off (a well without any gets no run below).
    const std::string cutoff = s.dialect.DateTimeParam(kCollectCutoff);
    std::vector<std::string> wells;
    if (only) {
        wells.push_back(*only);
    } else {
        try {
            auto rows = s.main.QueryAll(sql::kChangedWells, {cutoff});
            while (rows.Next()) {
                if (auto name = TextOf(rows, 0)) wells.push_back(std::move(*name));
            }
        } catch (const std::exception& e) {
            s.log.Error("collect_well_nb err:", e.what());
            return;
        }
    }

    // One run per well and code, with its start, end, hours and rated life; then the well's rows.
    for (auto& name : wells) {
        WellRuns well{std::move(name), {}, false};
        DeriveRuns(s, well_map, cutoff, well);
        if (!well.failed && !well.runs.empty()) StoreWell(s, well, in_store);
    }
}

}  // namespace

float RatedHoursByTools(std::string_view tools) {
    const bool gamma = tools.find("伽马") != std::string_view::npos;
    if (tools.find("下座键") != std::string_view::npos) return gamma ? 180.0f : 200.0f;
    if (tools.find("上悬挂") != std::string_view::npos) return gamma ? 220.0f : 250.0f;
    return 200.0f;
}

std::optional<std::string> UsableTime(std::string_view text) {
    if (text.size() < 19) return std::nullopt;
    std::string t = core::NormalizeTime(text);
    if (t == kNoTime || core::Convert2Time(t) == core::kZeroTime) return std::nullopt;
    return t;
}

std::optional<std::int64_t> GetDringInoutSeconds(core::Services& s, core::db::Pool& well, std::string_view bt,
                                                 std::string_view et) {
    const std::string state = s.dialect.Coalesce("[5203]", "''");
    const std::string time = s.dialect.Coalesce("[5219]", "''");
    std::optional<core::db::Rows> rows;
    try {
        std::string statement = "select " + state + "," + time + " from [EQUIPMENTRECORDS] where " + state +
                                "<>'' and " + time + "<>'' and [5219]>=?";
        Params params{Dialect::DateTimeBound(bt)};
        if (!et.empty()) {
            statement += " and [5219]<=?";
            params.emplace_back(Dialect::DateTimeBound(et));
        }
        statement += " order by [5219],[ID]";
        rows.emplace(well.QueryAll(statement, params));
    } catch (const std::exception& e) {
        s.log.Info("Query Error", e.what());
        return std::nullopt;
    }
    std::int64_t total = 0;
    std::string old_state;
    std::string old_time;
    while (rows->Next()) {
        std::string row_state, row_time;
        try {
            row_state = rows->Text(0);
            row_time = rows->DateTime(1);
        } catch (const core::db::Error& e) {
            s.log.Info("scan Error", e.what());
            continue;
        }
        auto usable = UsableTime(row_time);
        if (!usable) continue;
        if (old_state == kRunningIn || old_state == kPullingOut)
            total += EpochSeconds(*usable) - EpochSeconds(old_time);
        old_state = std::move(row_state);
        old_time = std::move(*usable);
    }
    return total;
}

void CollectWellNb1(core::Services& s, const StoreHook& in_store) { Collect(s, nullptr, in_store); }

void CollectWellRuns(core::Services& s, const std::string& well, const StoreHook& in_store) {
    Collect(s, &well, in_store);
}

}  // namespace vesk::batteries
