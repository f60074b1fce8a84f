// The run collector pass and the trip time of a well's construction log.
#include "batteries/run_collector.hpp"

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/decimal.hpp"
#include "batteries/runs.hpp"
#include "batteries/sql.hpp"
#include "db/db.hpp"
#include "db/dialect.hpp"
#include "db/main_pool.hpp"
#include "db/read_rows.hpp"
#include "model/battery.hpp"
#include "model/json.hpp"
#include "shared/display.hpp"
#include "shared/services.hpp"
#include "shared/well_register.hpp"

namespace vesk::batteries {
namespace {

using core::db::Dialect;
using core::db::Params;
using model::Well_battery_info;

constexpr std::string_view kNoTime = "1900-01-01 00:00:00";
constexpr std::string_view kRunningIn = "下钻";
constexpr std::string_view kPullingOut = "起钻";
/// Windows per statement of a well's reads: SQLite takes at most 500 terms of a compound select,
/// SQL Server at most 2100 parameters.
constexpr std::size_t kWindowsPerStatement = 400;

using Instant = UsableTimes::Instant;

/// Seconds since 1970 of a time of the clock.
std::int64_t SecondsOf(core::SysTime t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

/// The value of two decimal digits at `pos`, or -1.
int TwoDigits(std::string_view t, std::size_t pos) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return digit(t[pos]) && digit(t[pos + 1]) ? (t[pos] - '0') * 10 + (t[pos + 1] - '0') : -1;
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

/// A row of sql::kChangedCodes and sql::kChangedCodesOfWell: a well and a code put in there, each
/// nothing when it cannot be read (NULL); the code is read only with the well.
struct ChangedCode {
    std::optional<std::string> well;
    std::optional<std::string> code;
};

ChangedCode ChangedCodeFromRow(core::db::Rows& rows) {
    ChangedCode row;
    row.well = TextOf(rows, 0);
    if (row.well) row.code = TextOf(rows, 1);
    return row;
}

/// The wells of the pass with one run per code put in after the cut-off, in the database's order
/// of wells and codes. Wells and codes are matched as the database compares them
/// (Dialect::NameKey): spellings that it takes for the same name are one well, or one run of a
/// well, under the spelling read first. Throws when the read fails.
std::vector<WellRuns> ReadScope(const core::db::Db& db, const std::string& cutoff) {
    auto rows = db.pool.QueryAll(sql::kChangedCodes, {cutoff});
    std::vector<WellRuns> wells;
    std::unordered_map<std::string, std::size_t> well_at;   // by key
    std::vector<std::unordered_set<std::string>> codes_of;  // the code keys of each well
    for (auto& row : core::db::ReadRows(rows, ChangedCodeFromRow, core::db::kSkipQuietly)) {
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

/// Each run's start (with its instrument) and end, from one read of its well's change records,
/// oldest first: the first put-in of the code that reads starts the run, and the last removal of
/// it that is not before the start ends it. Wells and codes are matched as the database compares
/// them (Dialect::NameKey). Throws when the read fails.
void FindStartsAndEnds(const core::db::Db& db, const std::string& cutoff, std::vector<WellRuns>& wells) {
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
                if (time.size() >= 19) in->run->bt = core::NormalizeTime(time);
                in->started = true;
            } catch (const core::db::Error&) {
                // The next put-in that reads starts the run.
            }
        }
        if (Found* out = of_code(5)) {
            try {
                out->removals.push_back(rows.DateTime(1));
            } catch (const core::db::Error&) {
                // A removal without a time that reads ends nothing.
            }
        }
    }
    for (auto& [well, codes] : runs) {
        for (auto& [code, found] : codes) {
            for (auto& time : found.removals) {
                if (time.size() < 19) continue;
                time = core::NormalizeTime(time);
                if (!(time < found.run->bt)) found.run->et = std::move(time);
            }
        }
    }
}

/// A window of a well's reads: its number, its start and its end (none: no upper bound), each
/// bound as the statement compares it.
struct Window {
    std::int64_t i = 0;
    std::string a;
    std::optional<std::string> b;
};

/// Runs a statement over windows, at most kWindowsPerStatement of them a statement: `head`, the
/// windows as a table "(select ? as [i],? as [a],? as [b] union all select ?,?,? ...) w", then
/// `closed_tail` for the windows with an end, or `open_tail` (where the table has no [b]) for the
/// others, so that each bound can use an index. Calls `each` with every row of the results, a
/// window's rows in the statement's order.
void OverWindows(core::db::Pool& well, std::string_view head, std::string_view closed_tail, std::string_view open_tail,
                 const std::vector<Window>& windows, const std::function<void(const core::db::Rows&)>& each) {
    for (const bool closed : {true, false}) {
        std::vector<const Window*> group;
        for (const auto& w : windows) {
            if (w.b.has_value() == closed) group.push_back(&w);
        }
        for (std::size_t from = 0; from < group.size(); from += kWindowsPerStatement) {
            const std::size_t to = std::min(group.size(), from + kWindowsPerStatement);
            std::string statement(head);
            Params params;
            for (std::size_t k = from; k < to; ++k) {
                statement += k == from ? (closed ? "(select ? as [i],? as [a],? as [b]" : "(select ? as [i],? as [a]")
                                       : (closed ? " union all select ?,?,?" : " union all select ?,?");
                params.emplace_back(group[k]->i);
                params.emplace_back(group[k]->a);
                if (closed) params.emplace_back(*group[k]->b);
            }
            statement += ") w";
            statement += closed ? closed_tail : open_tail;
            auto rows = well.Query(statement, params);
            while (rows.Next()) each(rows);
        }
    }
}

/// The number of the window of the current row (its first column), below `count`.
std::size_t WindowOf(const core::db::Rows& rows, std::size_t count) {
    const auto i = rows.Int(0);
    if (i < 0 || static_cast<std::uint64_t>(i) >= count) throw core::db::Error("window number out of range");
    return static_cast<std::size_t>(i);
}

/// The working seconds and rated lives of a well's runs from the well's database, in three reads
/// over all of them: the decoded stamps between each run's start and end (both exclusive); the
/// trip times of the construction log outside the stamps' coverage (get_dring_inout_seconds: from
/// the start to the first stamp, across each gap of kGapSeconds or more, from the last stamp to
/// the end, both bounds inclusive; each row in the state "下钻" or "起钻" counts the seconds to the
/// next usable row of its window); and the tool combination before each run's last stamp, or the
/// newest one. Nothing when a trip-time read failed (logged as "Query Error", a construction-log
/// row that cannot be read as "scan Error"); throws when another read fails.
std::optional<std::vector<Measured>> MeasureRuns(const Dialect& dialect, core::Log& log, core::db::Pool& well,
                                                 UsableTimes& times, const std::vector<Well_battery_info>& runs) {
    std::vector<Window> windows;
    windows.reserve(runs.size());
    for (const auto& run : runs) {
        windows.push_back(Window{static_cast<std::int64_t>(windows.size()), dialect.DateTimeParam(run.bt),
                                 run.et.empty() ? std::nullopt : std::optional(dialect.DateTimeParam(run.et))});
    }
    std::vector<std::vector<Instant>> stamps(runs.size());
    const auto keep = [&](const core::db::Rows& rows) {
        const std::size_t run = WindowOf(rows, runs.size());
        std::string text;
        try {
            text = rows.DateTime(1);
        } catch (const core::db::Error&) {
            return;  // a stamp that cannot be read does not count
        }
        if (auto stamp = times.Of(text)) stamps[run].push_back(std::move(*stamp));
    };
    OverWindows(well, sql::kStampsOfWindowsHead, sql::kStampsOfClosedWindowsTail, sql::kStampsOfOpenWindowsTail,
                windows, keep);

    // Stamps less than kGapSeconds apart count whole; outside them the trip time counts.
    std::vector<Measured> out(runs.size());
    std::vector<Window> trips;
    std::vector<std::size_t> trip_run;
    try {
        const auto trip = [&](std::size_t run, const std::string& from, const std::string& to) {
            trips.push_back(Window{static_cast<std::int64_t>(trips.size()), Dialect::DateTimeBound(from),
                                   to.empty() ? std::nullopt : std::optional(Dialect::DateTimeBound(to))});
            trip_run.push_back(run);
        };
        for (std::size_t run = 0; run < runs.size(); ++run) {
            const Instant* last = nullptr;
            for (const auto& stamp : stamps[run]) {
                if (!last) {
                    trip(run, runs[run].bt, stamp.text);
                } else if (const std::int64_t gap = stamp.epoch - last->epoch; gap < kGapSeconds) {
                    out[run].seconds += gap;
                } else {
                    trip(run, last->text, stamp.text);
                }
                last = &stamp;
            }
            if (last) trip(run, last->text, runs[run].et);
        }
        std::size_t window = trips.size();
        std::string old_state;
        std::int64_t old_epoch = 0;
        const auto walk = [&](const core::db::Rows& rows) {
            if (const std::size_t w = WindowOf(rows, trips.size()); w != window) {
                window = w;
                old_state.clear();
            }
            std::string row_state, row_time;
            try {
                row_state = rows.Text(1);
                row_time = rows.DateTime(2);
            } catch (const core::db::Error& e) {
                log.Info("scan Error", e.what());
                return;
            }
            const auto usable = times.Of(row_time);
            if (!usable) return;
            if (old_state == kRunningIn || old_state == kPullingOut) {
                out[trip_run[window]].seconds += usable->epoch - old_epoch;
            }
            old_state = std::move(row_state);
            old_epoch = usable->epoch;
        };
        OverWindows(well, sql::kTripsOfWindowsHead, sql::kTripsOfClosedWindowsTail, sql::kTripsOfOpenWindowsTail, trips,
                    walk);
    } catch (const std::exception& e) {
        log.Info("Query Error", e.what());
        return std::nullopt;
    }

    // The rated life by the tool combination before the last stamp; without a stamp, the newest.
    std::vector<Window> lasts;
    bool newest = false;
    for (std::size_t run = 0; run < runs.size(); ++run) {
        if (stamps[run].empty()) {
            newest = true;
        } else {
            lasts.push_back(
                Window{static_cast<std::int64_t>(run), Dialect::DateTimeBound(stamps[run].back().text), std::nullopt});
        }
    }
    const std::string tools_head =
        "select w.[i],(" + dialect.Select(1, "e.[5213]", sql::kToolsBeforeWindowRest) + ") from ";
    OverWindows(well, tools_head, {}, sql::kByWindow, lasts, [&](const core::db::Rows& rows) {
        const std::size_t run = WindowOf(rows, runs.size());
        if (const auto text = TextOf(rows, 1)) out[run].b_life = RatedHoursByTools(*text);
    });
    if (newest) {
        auto tools = well.QueryAll(dialect.Select(1, "[5213]", sql::kToolsNewestRest));
        const auto text = tools.Next() ? TextOf(tools, 0) : std::nullopt;
        for (std::size_t run = 0; run < runs.size(); ++run) {
            if (stamps[run].empty() && text) out[run].b_life = RatedHoursByTools(*text);
        }
    }
    return out;
}

/// Logs each run of a well as the pass formed it, measures the runs in the well's database and
/// logs each one's hours after it. The runs of a well that the register does not name (`data` is
/// null or names no database) keep 0 hours, each logged with "no wellname"; when the well's
/// database cannot be opened, each run is logged with the error and the well fails. A failed read
/// fails the well too; its lines come before the runs' lines.
void MeasureWell(const core::db::WellOpener& wells, core::Log& log, const Dialect& dialect, const model::wellData* data,
                 UsableTimes& times, WellRuns& well) {
    std::vector<std::string> formed;
    formed.reserve(well.runs.size());
    for (const auto& run : well.runs) formed.push_back(model::Encode(run));
    const auto each_run_with = [&](const char* line, const std::string& text) {
        for (const auto& run : formed) {
            log.Info("wellname:%s ", run);
            log.Info(line, text);
        }
    };
    if (!data || data->wellName.empty()) {
        each_run_with("no wellname:%s", well.name);
        return;
    }
    std::unique_ptr<core::db::Pool> pool;
    try {
        pool = wells.Open(data->wellName);
    } catch (const core::db::Error& e) {
        each_run_with("collect_well_nb Connecting Error", e.what());
        well.failed = true;
        return;
    }
    std::optional<std::vector<Measured>> measured;
    try {
        measured = MeasureRuns(dialect, log, *pool, times, well.runs);
    } catch (const std::exception& e) {
        log.Error("collect_well_nb err:", e.what());
    }
    for (std::size_t i = 0; i < well.runs.size(); ++i) {
        log.Info("wellname:%s ", formed[i]);
        if (!measured) continue;
        auto& run = well.runs[i];
        run.b_life = (*measured)[i].b_life;
        run.uset = static_cast<float>((*measured)[i].seconds) / 3600.0f;
        log.Info("wellname:%s ust %v", run.wellname, core::ShortestF32Value(run.uset));
    }
    if (!measured) well.failed = true;
}

/// What identifies a run of a well: the key of its code as the database compares codes
/// (Dialect::NameKey) and its start as the collector derives it.
using RunKey = std::pair<std::string, std::string>;

RunKey KeyOf(const Dialect& dialect, const Well_battery_info& run) { return {dialect.NameKey(run.b_code), run.bt}; }

/// The run identity in columns `col` (code) and `col` + 1 (start) of the current row; nothing
/// when one of them is NULL or cannot be read. A start stored as a date-time reads as the
/// collector wrote it.
std::optional<RunKey> KeyOf(const Dialect& dialect, const core::db::Rows& rows, int col) {
    try {
        if (rows.IsNull(col) || rows.IsNull(col + 1)) return std::nullopt;
        std::string start = rows.DateTime(col + 1);
        if (start.size() >= 19) start = core::NormalizeTime(start);
        return RunKey{dialect.NameKey(rows.Text(col)), std::move(start)};
    } catch (const core::db::Error&) {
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
StoredRow ReadStoredRow(const core::db::Rows& rows, std::int64_t id) {
    StoredRow row;
    row.id = id;
    row.sid = TextOf(rows, 3);
    row.iid = TextOf(rows, 4);
    row.et = TextOf(rows, 5);
    row.use_t = Real32Of(rows, 6);
    row.account = TextOf(rows, 7);
    try {
        row.service_type = rows.IntOrNull(8);
    } catch (const core::db::Error&) {
    }
    row.b_life = Real32Of(rows, 9);
    return row;
}

/// Stores one well's runs of at least kMinRunHours in one transaction: a run keeps its collector
/// row (and the row its ID) from pass to pass, a new run gets a row, and the collector rows of
/// runs no longer stored go. A run that users removed or changed (a removal mark of the same code
/// and start) is not stored. Rows and marks are the well's under every spelling the database
/// takes for its name, and their codes match a run's as the database compares them. A failing
/// statement is logged and leaves the well as it was.
void StoreWell(const core::db::Db& main_db, core::Log& log, const WellRuns& well, const StoreHook& in_store) {
    const Dialect& dialect = main_db.dialect;
    const char* statement = "BEGIN TRANSACTION";
    try {
        core::db::Transaction tx(main_db.pool);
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
            const auto uset = core::ShortestF32Value(run.uset);
            const auto b_life = core::ShortestF32Value(run.b_life);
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

/// A pass of the run collector over the wells in its scope.
void Collect(core::Services& s, const StoreHook& in_store) {
    // The register, by the key under which the database compares the wells' names with those of
    // the change records (Dialect::NameKey). Without it no well can be judged, so nothing changes.
    auto reg = core::GetWellData(s.main, s.log, true);
    if (reg.error) return;
    std::unordered_map<std::string, model::wellData> well_map;
    for (auto& w : reg.wells) {
        // Newest first: the older registration wins.
        well_map.insert_or_assign(s.dialect.NameKey(w.wellNameSource), std::move(w));
    }

    // The wells with change records after the cut-off, one run per well and code, with its start
    // and end. Without them no run can be told, so nothing changes.
    const std::string cutoff = s.dialect.DateTimeParam(kCollectCutoff);
    std::vector<WellRuns> wells;
    try {
        wells = ReadScope(s.main_db(), cutoff);
        FindStartsAndEnds(s.main_db(), cutoff, wells);
    } catch (const std::exception& e) {
        s.log.Error("collect_well_nb err:", e.what());
        return;
    }

    // Each well's runs with their hours and rated lives; then the well's rows.
    UsableTimes times;
    for (auto& well : wells) {
        const auto it = well_map.find(s.dialect.NameKey(well.name));
        const model::wellData* data = it == well_map.end() ? nullptr : &it->second;
        if (data) {
            for (auto& run : well.runs) {
                run.Cloud_account = data->Cloud_account;
                run.service_type = data->service_type;
            }
        }
        MeasureWell(s.wells, s.log, s.dialect, data, times, well);
        if (!well.failed && !well.runs.empty()) StoreWell(s.main_db(), s.log, well, in_store);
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

std::optional<UsableTimes::Instant> UsableTimes::Of(std::string_view text) {
    if (text.size() < 19) return std::nullopt;
    std::string t = core::NormalizeTime(text);
    if (t == kNoTime) return std::nullopt;
    auto [hour, added] = hours_.try_emplace(t.substr(0, 13));
    if (added) {
        const auto start = core::Convert2Time(hour->first + ":00:00");
        const auto end = core::Convert2Time(hour->first + ":59:59");
        if (start != core::kZeroTime && end - start == std::chrono::seconds(3599)) hour->second = SecondsOf(start);
    }
    const int minute = TwoDigits(t, 14);
    const int second = TwoDigits(t, 17);
    if (hour->second && t[13] == ':' && t[16] == ':' && minute >= 0 && second >= 0) {
        if (minute > 59 || second > 59) return std::nullopt;
        return Instant{std::move(t), *hour->second + minute * 60 + second};
    }
    const auto at = core::Convert2Time(t);
    if (at == core::kZeroTime) return std::nullopt;
    return Instant{std::move(t), SecondsOf(at)};
}

void CollectWellNb1(core::Services& s, const StoreHook& in_store) { Collect(s, in_store); }

}  // namespace vesk::batteries
