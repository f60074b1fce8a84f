// Measuring a well's runs in the well's own database: the windows of its reads, the decoded stamps,
// the trip time of its construction log and the rated life by its tools.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/decimal.hpp"
#include "base/log.hpp"
#include "batteries/run_pass.hpp"
#include "batteries/runs.hpp"
#include "batteries/sql.hpp"
#include "db/db.hpp"
#include "model/json.hpp"
#include "model/well_register.hpp"
#include "shared/display.hpp"

namespace vesk::batteries {
namespace {

using db::Dialect;
using db::Params;
using model::Well_battery_info;

constexpr std::string_view kNoTime = "1900-01-01 00:00:00";
constexpr std::string_view kRunningIn = "下钻";
constexpr std::string_view kPullingOut = "起钻";
/// Windows per statement of a well's reads: SQLite takes at most 500 terms of a compound select,
/// SQL Server at most 2100 parameters.
constexpr std::size_t kWindowsPerStatement = 400;

using Instant = UsableTimes::Instant;

/// Seconds since 1970 of a time of the clock.
std::int64_t SecondsOf(base::SysTime t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

/// The value of two decimal digits at `pos`, or -1.
int TwoDigits(std::string_view t, std::size_t pos) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return digit(t[pos]) && digit(t[pos + 1]) ? (t[pos] - '0') * 10 + (t[pos + 1] - '0') : -1;
}

/// What a run's well database gives it.
struct Measured {
    std::int64_t seconds = 0;
    float b_life = 0;
};

/// A window of a well's reads: its number ([i] in the statements), its start ([a]) and its end
/// ([b]; none: no upper bound), each bound as the statement compares it.
struct Window {
    std::int64_t number = 0;
    std::string start;
    std::optional<std::string> end;
};

/// Runs a statement over windows, at most kWindowsPerStatement of them a statement: `head`, the
/// windows as a table "(select ? as [i],? as [a],? as [b] union all select ?,?,? ...) w", then
/// `closed_tail` for the windows with an end, or `open_tail` (where the table has no [b]) for the
/// others, so that each bound can use an index. Calls `each` with every row of the results, a
/// window's rows in the statement's order.
void OverWindows(db::Pool& well, std::string_view head, std::string_view closed_tail, std::string_view open_tail,
                 const std::vector<Window>& windows, const std::function<void(const db::Rows&)>& each) {
    for (const bool closed : {true, false}) {
        std::vector<const Window*> group;
        for (const auto& w : windows) {
            if (w.end.has_value() == closed) group.push_back(&w);
        }
        for (std::size_t from = 0; from < group.size(); from += kWindowsPerStatement) {
            const std::size_t to = std::min(group.size(), from + kWindowsPerStatement);
            std::string statement(head);
            Params params;
            for (std::size_t k = from; k < to; ++k) {
                statement += k == from ? (closed ? "(select ? as [i],? as [a],? as [b]" : "(select ? as [i],? as [a]")
                                       : (closed ? " union all select ?,?,?" : " union all select ?,?");
                params.emplace_back(group[k]->number);
                params.emplace_back(group[k]->start);
                if (closed) params.emplace_back(*group[k]->end);
            }
            statement += ") w";
            statement += closed ? closed_tail : open_tail;
            auto rows = well.Query(statement, params);
            while (rows.Next()) each(rows);
        }
    }
}

/// The number of the window of the current row (its first column), below `count`.
std::size_t WindowOf(const db::Rows& rows, std::size_t count) {
    const auto i = rows.Int(0);
    if (i < 0 || static_cast<std::uint64_t>(i) >= count) throw db::Error("window number out of range");
    return static_cast<std::size_t>(i);
}

/// The usable decoded stamps of each run between its start and its end (both exclusive), ascending.
/// Throws when the read fails.
std::vector<std::vector<Instant>> ReadStamps(const db::Db& well, UsableTimes& times,
                                             const std::vector<Well_battery_info>& runs) {
    std::vector<Window> windows;
    windows.reserve(runs.size());
    for (const auto& run : runs) {
        windows.push_back(Window{static_cast<std::int64_t>(windows.size()), well.dialect.DateTimeParam(run.bt),
                                 run.et.empty() ? std::nullopt : std::optional(well.dialect.DateTimeParam(run.et))});
    }
    std::vector<std::vector<Instant>> stamps(runs.size());
    const auto keep = [&](const db::Rows& rows) {
        const std::size_t run = WindowOf(rows, runs.size());
        std::string text;
        try {
            text = rows.DateTime(1);
        } catch (const db::Error&) {
            return;  // a stamp that cannot be read does not count
        }
        if (auto stamp = times.Of(text)) stamps[run].push_back(std::move(*stamp));
    };
    OverWindows(well.pool, sql::kStampsOfWindowsHead, sql::kStampsOfClosedWindowsTail, sql::kStampsOfOpenWindowsTail,
                windows, keep);
    return stamps;
}

/// The windows in which the construction log's trip time counts, each with the run it counts for.
struct TripWindows {
    std::vector<Window> windows;
    std::vector<std::size_t> run;  ///< the run of each window
};

/// Adds the seconds between a run's stamps that lie less than kGapSeconds apart to the run's
/// seconds, and gives the windows outside the stamps' coverage: from the start to the first stamp,
/// across each gap of kGapSeconds or more, and from the last stamp to the end.
TripWindows FindTrips(const std::vector<Well_battery_info>& runs, const std::vector<std::vector<Instant>>& stamps,
                      std::vector<Measured>& out) {
    TripWindows trips;
    const auto trip = [&](std::size_t run, const std::string& from, const std::string& to) {
        trips.windows.push_back(Window{static_cast<std::int64_t>(trips.windows.size()), Dialect::DateTimeBound(from),
                                       to.empty() ? std::nullopt : std::optional(Dialect::DateTimeBound(to))});
        trips.run.push_back(run);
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
    return trips;
}

/// get_dring_inout_seconds over every trip window at once, both bounds inclusive: each row of the
/// construction log in the state "下钻" or "起钻" adds the seconds to the next usable row of its
/// window to the window's run. A row that cannot be read is logged as "scan Error" and passed
/// over. Throws when the read fails.
void AddTripTimes(db::Pool& well, base::Log& log, UsableTimes& times, const TripWindows& trips,
                  std::vector<Measured>& out) {
    std::size_t window = trips.windows.size();
    std::string old_state;
    std::int64_t old_epoch = 0;
    const auto walk = [&](const db::Rows& rows) {
        if (const std::size_t w = WindowOf(rows, trips.windows.size()); w != window) {
            window = w;
            old_state.clear();
        }
        std::string row_state, row_time;
        try {
            row_state = rows.Text(1);
            row_time = rows.DateTime(2);
        } catch (const db::Error& e) {
            log.Info("scan Error", e.what());
            return;
        }
        const auto usable = times.Of(row_time);
        if (!usable) return;
        if (old_state == kRunningIn || old_state == kPullingOut) {
            out[trips.run[window]].seconds += usable->epoch - old_epoch;
        }
        old_state = std::move(row_state);
        old_epoch = usable->epoch;
    };
    OverWindows(well, sql::kTripsOfWindowsHead, sql::kTripsOfClosedWindowsTail, sql::kTripsOfOpenWindowsTail,
                trips.windows, walk);
}

/// The rated life of each run by the tool combination of the newest construction-log row before
/// its last stamp; without a stamp, by the newest one. Throws when a read fails.
void RateByTools(const db::Db& well, const std::vector<Well_battery_info>& runs,
                 const std::vector<std::vector<Instant>>& stamps, std::vector<Measured>& out) {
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
        "select w.[i],(" + well.dialect.Select(1, "e.[5213]", sql::kToolsBeforeWindowRest) + ") from ";
    OverWindows(well.pool, tools_head, {}, sql::kByWindow, lasts, [&](const db::Rows& rows) {
        const std::size_t run = WindowOf(rows, runs.size());
        if (const auto text = TextOf(rows, 1)) out[run].b_life = RatedHoursByTools(*text);
    });
    if (newest) {
        auto tools = well.pool.QueryAll(well.dialect.Select(1, "[5213]", sql::kToolsNewestRest));
        const auto text = tools.Next() ? TextOf(tools, 0) : std::nullopt;
        for (std::size_t run = 0; run < runs.size(); ++run) {
            if (stamps[run].empty() && text) out[run].b_life = RatedHoursByTools(*text);
        }
    }
}

/// The working seconds and rated lives of a well's runs from the well's database, in three reads
/// over all of them: the decoded stamps (ReadStamps); the trip times of the construction log
/// outside the stamps' coverage (FindTrips, AddTripTimes); and the tool combination (RateByTools).
/// Nothing when a trip-time read failed (logged as "Query Error", a construction-log row that
/// cannot be read as "scan Error"); throws when another read fails.
std::optional<std::vector<Measured>> MeasureRuns(const db::Db& well, base::Log& log, UsableTimes& times,
                                                 const std::vector<Well_battery_info>& runs) {
    const auto stamps = ReadStamps(well, times, runs);

    // Stamps less than kGapSeconds apart count whole; outside them the trip time counts.
    std::vector<Measured> out(runs.size());
    try {
        const TripWindows trips = FindTrips(runs, stamps, out);
        AddTripTimes(well.pool, log, times, trips, out);
    } catch (const std::exception& e) {
        log.Info("Query Error", e.what());
        return std::nullopt;
    }

    RateByTools(well, runs, stamps, out);
    return out;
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
    std::string t = shared::NormalizeTime(text);
    if (t == kNoTime || shared::Convert2Time(t) == shared::kZeroTime) return std::nullopt;
    return t;
}

std::optional<UsableTimes::Instant> UsableTimes::Of(std::string_view text) {
    if (text.size() < 19) return std::nullopt;
    std::string t = shared::NormalizeTime(text);
    if (t == kNoTime) return std::nullopt;
    auto [hour, added] = hours_.try_emplace(t.substr(0, 13));
    if (added) {
        const auto start = shared::Convert2Time(hour->first + ":00:00");
        const auto end = shared::Convert2Time(hour->first + ":59:59");
        if (start != shared::kZeroTime && end - start == std::chrono::seconds(3599)) hour->second = SecondsOf(start);
    }
    const int minute = TwoDigits(t, 14);
    const int second = TwoDigits(t, 17);
    if (hour->second && t[13] == ':' && t[16] == ':' && minute >= 0 && second >= 0) {
        if (minute > 59 || second > 59) return std::nullopt;
        return Instant{std::move(t), *hour->second + minute * 60 + second};
    }
    const auto at = shared::Convert2Time(t);
    if (at == shared::kZeroTime) return std::nullopt;
    return Instant{std::move(t), SecondsOf(at)};
}

namespace run_pass {

void MeasureWell(const db::WellOpener& wells, base::Log& log, const Dialect& dialect, const model::wellData* data,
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
    std::unique_ptr<db::Pool> pool;
    try {
        pool = wells.Open(data->wellName);
    } catch (const db::Error& e) {
        each_run_with("collect_well_nb Connecting Error", e.what());
        well.failed = true;
        return;
    }
    std::optional<std::vector<Measured>> measured;
    try {
        measured = MeasureRuns(db::Db{*pool, dialect}, log, times, well.runs);
    } catch (const std::exception& e) {
        log.Error("collect_well_nb err:", e.what());
    }
    for (std::size_t i = 0; i < well.runs.size(); ++i) {
        log.Info("wellname:%s ", formed[i]);
        if (!measured) continue;
        auto& run = well.runs[i];
        run.b_life = (*measured)[i].b_life;
        run.uset = static_cast<float>((*measured)[i].seconds) / 3600.0f;
        log.Info("wellname:%s ust %v", run.wellname, base::ShortestF32Value(run.uset));
    }
    if (!measured) well.failed = true;
}

}  // namespace run_pass
}  // namespace vesk::batteries
