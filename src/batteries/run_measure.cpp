// Measuring a well's runs in the well's own database: the windows of its reads, the decoded stamps,
// the trip time of its construction log and the rated life by its tools.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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

/// A window of a well's reads: its start and its end (none: no upper bound), each bound as the
/// statement compares it, held by whoever made the window.
struct Window {
    std::string_view start;
    std::optional<std::string_view> end;
};

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// --- Marked reads ---

/// The kind ([k]) of a marked read's own rows. A marker of a bound equal to a row's value sorts
/// before the row when its kind is lower and after it when higher: a window's start takes the
/// kind that puts it before the rows its window takes, its end the kind that puts it after them.
constexpr int kRowKind = 1;

/// A read of a column's rows in the database's order with the bounds of windows sorted among them
/// as markers, by the database's own comparison of the column (the one each window's condition
/// would use), so that each window is the rows between its two markers.
struct MarkedRead {
    std::string_view rows;            ///< the rows' select: [v] the column, kRowKind as [k], [i], what is read
    std::string_view after_floor;     ///< " and ..?": the rows of a window that starts at the bound
    std::string_view before_ceiling;  ///< " and ..?": the rows of a window that ends at the bound
    std::string_view rows_end;        ///< what follows the rows' conditions
    std::string_view marker_rest;     ///< the markers' columns after [i]
    int start_kind = 0;
    int end_kind = 0;
};
/// The stamps: both bounds exclusive, so an end sorts before an equal stamp and a start after it.
constexpr MarkedRead kStampsRead{sql::kStampRows, sql::kStampsAfter, sql::kStampsBefore, sql::kStampRowsEnd, "", 2, 0};
/// The construction log: both bounds inclusive, so a start sorts before an equal row and an end
/// after it.
constexpr MarkedRead kTripRowsRead{
    sql::kTripRows, sql::kTripRowsFrom, sql::kTripRowsTo, "", sql::kTripMarkerRest, 0, 2};

/// The numbers of the windows in batches of at most kWindowsPerStatement, by their starts as text, so
/// that the windows of a batch lie near one another and its read stays short.
std::vector<std::vector<std::size_t>> Batches(const std::vector<Window>& windows) {
    std::vector<std::size_t> order(windows.size());
    for (std::size_t w = 0; w < order.size(); ++w) order[w] = w;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return windows[a].start < windows[b].start; });
    std::vector<std::vector<std::size_t>> batches;
    for (std::size_t from = 0; from < order.size(); from += kWindowsPerStatement) {
        const auto to = std::min(order.size(), from + kWindowsPerStatement);
        batches.emplace_back(order.begin() + static_cast<std::ptrdiff_t>(from),
                             order.begin() + static_cast<std::ptrdiff_t>(to));
    }
    return batches;
}

/// Runs a marked read of the windows `batch` (numbers in `windows`) and hands what it meets to
/// `walk` in the database's order: walk.Row(rows) for each row, walk.Start(k) and walk.End(k) for
/// the markers of the start and the end of the batch's k-th window. The windows go to the
/// statement as tables "c" (with an end: [i] the position, [a] the start, [b] the end) and "o"
/// (without), each bound becoming a marker row. It reads the rows from the batch's lowest start,
/// and up to its highest end when every window has one. Every bound has the one form of
/// DateTimeBound (or DateTimeParam), which the database orders as the bounds' text whatever it
/// compares them with: a date-time column reads them as the instants they name, and a text column,
/// under any collation, meets the same characters at the same places but for digits. So the lowest
/// and the highest bound by text are the database's too, and the read holds every window whole.
/// Throws when the read fails.
template <class Walk>
void ReadMarked(db::Pool& well, const MarkedRead& read, const std::vector<Window>& windows,
                const std::vector<std::size_t>& batch, Walk& walk) {
    std::string closed;
    std::string open;
    Params params;
    Params open_params;
    std::string_view floor = windows[batch.front()].start;
    std::string_view ceiling;
    for (std::size_t k = 0; k < batch.size(); ++k) {
        const Window& window = windows[batch[k]];
        floor = std::min(floor, window.start);
        if (window.end) {
            closed += closed.empty() ? "select ? as [i],? as [a],? as [b]" : " union all select ?,?,?";
            params.emplace_back(static_cast<std::int64_t>(k));
            params.emplace_back(std::string(window.start));
            params.emplace_back(std::string(*window.end));
            ceiling = std::max(ceiling, *window.end);
        } else {
            open += open.empty() ? "select ? as [i],? as [a]" : " union all select ?,?";
            open_params.emplace_back(static_cast<std::int64_t>(k));
            open_params.emplace_back(std::string(window.start));
        }
    }
    std::move(open_params.begin(), open_params.end(), std::back_inserter(params));
    std::string statement = "with ";
    if (!closed.empty()) statement += "c as (" + closed + ")" + (open.empty() ? " " : ",");
    if (!open.empty()) statement += "o as (" + open + ") ";
    statement += read.rows;
    statement += read.after_floor;
    params.emplace_back(std::string(floor));
    if (open.empty()) {
        statement += read.before_ceiling;
        params.emplace_back(std::string(ceiling));
    }
    statement += read.rows_end;
    const auto markers = [&](std::string_view table, std::string_view bound, int kind) {
        statement += " union all select ";
        statement += table;
        statement += bound;
        statement += "," + std::to_string(kind) + ",";
        statement += table;
        statement += ".[i]";
        statement += read.marker_rest;
        statement += " from ";
        statement += table;
    };
    if (!closed.empty()) {
        markers("c", ".[a]", read.start_kind);
        markers("c", ".[b]", read.end_kind);
    }
    if (!open.empty()) markers("o", ".[a]", read.start_kind);
    statement += " order by [v],[k],[i]";

    auto rows = well.Query(statement, params);
    while (rows.Next()) {
        const auto kind = rows.Int(1);
        if (kind == kRowKind) {
            walk.Row(rows);
            continue;
        }
        const auto k = rows.Int(2);
        if (k < 0 || static_cast<std::uint64_t>(k) >= batch.size()) throw db::Error("window number out of range");
        if (kind == read.start_kind) {
            walk.Start(static_cast<std::size_t>(k));
        } else if (kind == read.end_kind) {
            walk.End(static_cast<std::size_t>(k));
        } else {
            throw db::Error("marker kind out of range");
        }
    }
}

// --- Stamps ---

/// What a run's window holds of the well's usable stamps.
struct Segment {
    bool stamped = false;      ///< it holds one
    std::string first;         ///< its first stamp's usable text
    std::string last;          ///< its last stamp's usable text
    std::int64_t seconds = 0;  ///< the sum of the gaps under kGapSeconds between its stamps
    /// Its gaps of kGapSeconds or more, as positions [gaps_from, gaps_to) of the well's gaps.
    std::size_t gaps_from = 0;
    std::size_t gaps_to = 0;
};

/// A gap of kGapSeconds or more between two stamps that follow one another: their usable texts.
struct Gap {
    std::string from;
    std::string to;
};

/// What the runs' windows hold of the well's stamps.
struct Stamps {
    std::vector<Segment> runs;
    std::vector<Gap> gaps;
};

/// The walk of one marked read of the stamps: each usable stamp once, in the database's order,
/// with the sum of the gaps under kGapSeconds so far and the gaps of kGapSeconds or more; each
/// window takes the difference of the sums at its first and last stamp and the gaps between them.
/// Holds no stamp but the last.
class StampWalk {
  public:
    StampWalk(std::size_t windows, UsableTimes& times) : times_(times), windows_(windows) {}

    void Row(const db::Rows& rows) {
        std::string text;
        try {
            text = rows.DateTime(0);
        } catch (const db::Error&) {
            return;  // a stamp that cannot be read does not count
        }
        auto stamp = times_.Of(text);
        if (!stamp) return;
        if (last_) {
            if (const std::int64_t gap = stamp->epoch - last_->epoch; gap < kGapSeconds) {
                near_ += gap;
            } else {
                gaps_.push_back(Gap{last_->text, stamp->text});
            }
        }
        for (const std::size_t w : waiting_) {
            auto& window = windows_[w];
            if (window.closed) continue;
            window.segment.stamped = true;
            window.segment.first = stamp->text;
            window.segment.gaps_from = gaps_.size();
            window.near_at_first = near_;
        }
        waiting_.clear();
        last_ = std::move(stamp);
    }
    void Start(std::size_t w) {
        if (!windows_[w].closed) waiting_.push_back(w);
    }
    void End(std::size_t w) { Close(w); }

    /// Closes the windows without an end and gives the batch's segments (in its order) and gaps.
    std::pair<std::vector<Segment>, std::vector<Gap>> Finish() {
        std::vector<Segment> segments;
        segments.reserve(windows_.size());
        for (std::size_t w = 0; w < windows_.size(); ++w) {
            Close(w);
            segments.push_back(std::move(windows_[w].segment));
        }
        return {std::move(segments), std::move(gaps_)};
    }

  private:
    struct Open {
        Segment segment;
        std::int64_t near_at_first = 0;
        bool closed = false;
    };
    void Close(std::size_t w) {
        auto& window = windows_[w];
        if (window.closed) return;
        window.closed = true;
        if (!window.segment.stamped) return;
        window.segment.last = last_->text;
        window.segment.seconds = near_ - window.near_at_first;
        window.segment.gaps_to = gaps_.size();
    }

    UsableTimes& times_;
    std::vector<Open> windows_;
    std::vector<std::size_t> waiting_;  ///< started windows before their first stamp
    std::optional<Instant> last_;
    std::int64_t near_ = 0;
    std::vector<Gap> gaps_;
};

/// What each run's window holds of the well's usable decoded stamps, between its start and its end
/// (both exclusive), from one read of the stamps in the database's order (a read per batch of
/// kWindowsPerStatement). Throws when the read fails.
Stamps ReadStamps(const db::Db& well, UsableTimes& times, const std::vector<Well_battery_info>& runs) {
    std::vector<std::string> starts;
    std::vector<std::string> ends;
    starts.reserve(runs.size());
    ends.reserve(runs.size());
    for (const auto& run : runs) {
        starts.push_back(well.dialect.DateTimeParam(run.bt));
        ends.push_back(run.et.empty() ? std::string() : well.dialect.DateTimeParam(run.et));
    }
    std::vector<Window> windows;
    windows.reserve(runs.size());
    for (std::size_t run = 0; run < runs.size(); ++run) {
        windows.push_back(
            Window{starts[run], runs[run].et.empty() ? std::nullopt : std::optional<std::string_view>(ends[run])});
    }
    Stamps stamps;
    stamps.runs.resize(runs.size());
    for (const auto& batch : Batches(windows)) {
        StampWalk walk(batch.size(), times);
        ReadMarked(well.pool, kStampsRead, windows, batch, walk);
        auto [segments, gaps] = walk.Finish();
        for (std::size_t k = 0; k < batch.size(); ++k) {
            auto& segment = stamps.runs[batch[k]];
            segment = std::move(segments[k]);
            segment.gaps_from += stamps.gaps.size();
            segment.gaps_to += stamps.gaps.size();
        }
        std::move(gaps.begin(), gaps.end(), std::back_inserter(stamps.gaps));
    }
    return stamps;
}

// --- Trip time ---

/// The windows in which the construction log's trip time counts, each window once, and which of
/// them each run counts: from its start to its first stamp (`lead`), across each gap of
/// kGapSeconds or more between its stamps (the gap's window), and from its last stamp to its end
/// (`tail`).
struct TripWindows {
    std::unordered_map<std::string, std::string> bounds;  ///< usable text to bound, holding the windows' bounds
    std::vector<Window> windows;
    std::vector<std::size_t> lead;    ///< per run; kNone without a stamp
    std::vector<std::size_t> tail;    ///< per run; kNone without a stamp
    std::vector<std::size_t> of_gap;  ///< per gap of the well's stamps; kNone when no run has it
};

/// The trip windows of the runs, in the runs' order. Throws when a bound is no date-time.
TripWindows FindTrips(const std::vector<Well_battery_info>& runs, const Stamps& stamps) {
    TripWindows trips;
    trips.lead.assign(runs.size(), kNone);
    trips.tail.assign(runs.size(), kNone);
    trips.of_gap.assign(stamps.gaps.size(), kNone);
    // Each bound once: a window is known by where its bounds are held.
    std::map<std::pair<const std::string*, const std::string*>, std::size_t> known;
    const auto bound = [&](const std::string& text) -> const std::string* {
        auto it = trips.bounds.find(text);
        if (it == trips.bounds.end()) it = trips.bounds.emplace(text, Dialect::DateTimeBound(text)).first;
        return &it->second;
    };
    const auto trip = [&](const std::string& from, const std::string& to) {
        const std::string* start = bound(from);
        const std::string* end = to.empty() ? nullptr : bound(to);
        const auto [it, added] = known.try_emplace(std::pair(start, end), trips.windows.size());
        if (added) {
            trips.windows.push_back(Window{*start, end ? std::optional<std::string_view>(*end) : std::nullopt});
        }
        return it->second;
    };
    for (std::size_t run = 0; run < runs.size(); ++run) {
        const Segment& segment = stamps.runs[run];
        if (!segment.stamped) continue;
        trips.lead[run] = trip(runs[run].bt, segment.first);
        for (std::size_t g = segment.gaps_from; g < segment.gaps_to; ++g) {
            if (trips.of_gap[g] == kNone) trips.of_gap[g] = trip(stamps.gaps[g].from, stamps.gaps[g].to);
        }
        trips.tail[run] = trip(segment.last, runs[run].et);
    }
    return trips;
}

/// A construction-log row that cannot be read: where the read met it, and why.
struct Unread {
    std::size_t at = 0;
    std::string error;
};

/// The walk of one marked read of the construction log: each row once, in the database's order,
/// with the sum so far of the seconds from each usable row in the state "下钻" or "起钻" to the
/// next usable row; each window takes the difference of the sums at its first and last row, so a
/// trip state that began before it counts nothing before its first row. Holds no row.
class TripWalk {
  public:
    TripWalk(std::size_t windows, UsableTimes& times) : times_(times), windows_(windows) {}

    void Row(const db::Rows& rows) {
        ++at_;
        std::string state, time;
        try {
            state = rows.Text(3);
            time = rows.DateTime(0);
        } catch (const db::Error& e) {
            unread_.push_back(Unread{at_, e.what()});
            return;
        }
        const auto usable = times_.Of(time);
        if (!usable) return;
        if (previous_ == kRunningIn || previous_ == kPullingOut) sum_ += usable->epoch - previous_epoch_;
        previous_ = std::move(state);
        previous_epoch_ = usable->epoch;
        for (const std::size_t w : waiting_) {
            auto& window = windows_[w];
            if (window.closed) continue;
            window.row = true;
            window.sum_at_first = sum_;
        }
        waiting_.clear();
    }
    void Start(std::size_t w) {
        ++at_;
        if (windows_[w].closed) return;
        windows_[w].started = true;
        windows_[w].from = at_;
        waiting_.push_back(w);
    }
    void End(std::size_t w) {
        ++at_;
        Close(w);
    }

    /// Closes the windows without an end.
    void Finish() {
        ++at_;
        for (std::size_t w = 0; w < windows_.size(); ++w) Close(w);
    }
    /// The trip seconds of the batch's window at `w`.
    std::int64_t Seconds(std::size_t w) const { return windows_[w].seconds; }
    /// The errors of the rows that window `w` holds and that could not be read, in its order.
    std::vector<std::string_view> UnreadIn(std::size_t w) const {
        std::vector<std::string_view> errors;
        if (!windows_[w].started) return errors;
        for (const auto& row : unread_) {
            if (row.at > windows_[w].from && row.at < windows_[w].to) errors.emplace_back(row.error);
        }
        return errors;
    }
    bool AnyUnread() const { return !unread_.empty(); }

  private:
    struct Open {
        std::size_t from = 0;  ///< where the read met its start and its end
        std::size_t to = 0;
        std::int64_t sum_at_first = 0;
        std::int64_t seconds = 0;
        bool started = false;
        bool row = false;  ///< it holds a usable row
        bool closed = false;
    };
    void Close(std::size_t w) {
        auto& window = windows_[w];
        if (window.closed) return;
        window.closed = true;
        window.to = at_;
        if (window.row) window.seconds = sum_ - window.sum_at_first;
    }

    UsableTimes& times_;
    std::vector<Open> windows_;
    std::vector<std::size_t> waiting_;  ///< started windows before their first usable row
    std::size_t at_ = 0;
    std::string previous_;  ///< the state of the last usable row
    std::int64_t previous_epoch_ = 0;
    std::int64_t sum_ = 0;
    std::vector<Unread> unread_;
};

/// get_dring_inout_seconds over every trip window, both bounds inclusive, from one read of the
/// construction log in the database's order (a read per batch of kWindowsPerStatement): adds each run's
/// trip windows to its seconds. A row that cannot be read is logged as "scan Error" once for each
/// of the runs' windows that holds it, in the order of the runs, the windows with an end first,
/// and passed over. Throws when the read fails.
void AddTripTimes(db::Pool& well, base::Log& log, UsableTimes& times, const std::vector<Well_battery_info>& runs,
                  const Stamps& stamps, const TripWindows& trips, std::vector<Measured>& out) {
    std::vector<std::int64_t> seconds(trips.windows.size());
    std::vector<std::vector<std::string>> unread(trips.windows.size());
    bool any_unread = false;
    for (const auto& batch : Batches(trips.windows)) {
        TripWalk walk(batch.size(), times);
        ReadMarked(well, kTripRowsRead, trips.windows, batch, walk);
        walk.Finish();
        for (std::size_t k = 0; k < batch.size(); ++k) {
            seconds[batch[k]] = walk.Seconds(k);
            if (!walk.AnyUnread()) continue;
            for (const auto error : walk.UnreadIn(k)) unread[batch[k]].emplace_back(error);
            any_unread = any_unread || !unread[batch[k]].empty();
        }
    }
    for (std::size_t run = 0; run < runs.size(); ++run) {
        if (trips.lead[run] == kNone) continue;
        out[run].seconds += seconds[trips.lead[run]] + seconds[trips.tail[run]];
        const Segment& segment = stamps.runs[run];
        for (std::size_t g = segment.gaps_from; g < segment.gaps_to; ++g) out[run].seconds += seconds[trips.of_gap[g]];
    }
    if (!any_unread) return;
    const auto log_unread = [&](std::size_t window) {
        for (const auto& error : unread[window]) log.Info("scan Error", error);
    };
    for (std::size_t run = 0; run < runs.size(); ++run) {
        if (trips.lead[run] == kNone) continue;
        log_unread(trips.lead[run]);
        const Segment& segment = stamps.runs[run];
        for (std::size_t g = segment.gaps_from; g < segment.gaps_to; ++g) log_unread(trips.of_gap[g]);
        if (!runs[run].et.empty()) log_unread(trips.tail[run]);
    }
    for (std::size_t run = 0; run < runs.size(); ++run) {
        if (trips.tail[run] != kNone && runs[run].et.empty()) log_unread(trips.tail[run]);
    }
}

// --- Rated life ---

/// The rated life of each run by the tool combination of the newest construction-log row before
/// its last stamp; without a stamp, by the newest one. Throws when a read fails.
void RateByTools(const db::Db& well, const Stamps& stamps, std::vector<Measured>& out) {
    const std::size_t runs = stamps.runs.size();
    std::vector<std::size_t> stamped;
    for (std::size_t run = 0; run < runs; ++run) {
        if (stamps.runs[run].stamped) stamped.push_back(run);
    }
    const std::string tools_head =
        "select w.[i],(" + well.dialect.Select(1, "e.[5213]", sql::kToolsBeforeWindowRest) + ") from ";
    for (std::size_t from = 0; from < stamped.size(); from += kWindowsPerStatement) {
        const std::size_t to = std::min(stamped.size(), from + kWindowsPerStatement);
        std::string statement = tools_head;
        Params params;
        for (std::size_t k = from; k < to; ++k) {
            statement += k == from ? "(select ? as [i],? as [a]" : " union all select ?,?";
            params.emplace_back(static_cast<std::int64_t>(stamped[k]));
            params.emplace_back(Dialect::DateTimeBound(stamps.runs[stamped[k]].last));
        }
        statement += ") w";
        statement += sql::kByWindow;
        auto rows = well.pool.Query(statement, params);
        while (rows.Next()) {
            const auto i = rows.Int(0);
            if (i < 0 || static_cast<std::uint64_t>(i) >= runs) throw db::Error("window number out of range");
            if (const auto text = TextOf(rows, 1)) out[static_cast<std::size_t>(i)].b_life = RatedHoursByTools(*text);
        }
    }
    if (stamped.size() < runs) {
        auto tools = well.pool.QueryAll(well.dialect.Select(1, "[5213]", sql::kToolsNewestRest));
        const auto text = tools.Next() ? TextOf(tools, 0) : std::nullopt;
        for (std::size_t run = 0; run < runs; ++run) {
            if (!stamps.runs[run].stamped && text) out[run].b_life = RatedHoursByTools(*text);
        }
    }
}

/// The working seconds and rated lives of a well's runs from the well's database, each source
/// read once in its time order however many runs share it: the decoded stamps (ReadStamps); the
/// trip times of the construction log outside the stamps' coverage (FindTrips, AddTripTimes); and
/// the tool combination (RateByTools). Nothing when a trip-time read failed (logged as "Query
/// Error", a construction-log row that cannot be read as "scan Error"); throws when another read
/// fails.
std::optional<std::vector<Measured>> MeasureRuns(const db::Db& well, base::Log& log, UsableTimes& times,
                                                 const std::vector<Well_battery_info>& runs) {
    const Stamps stamps = ReadStamps(well, times, runs);

    // Stamps less than kGapSeconds apart count whole; outside them the trip time counts.
    std::vector<Measured> out(runs.size());
    for (std::size_t run = 0; run < runs.size(); ++run) out[run].seconds = stamps.runs[run].seconds;
    try {
        const TripWindows trips = FindTrips(runs, stamps);
        AddTripTimes(well.pool, log, times, runs, stamps, trips, out);
    } catch (const std::exception& e) {
        log.Info("Query Error", e.what());
        return std::nullopt;
    }

    RateByTools(well, stamps, out);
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
