#include "wells/ws_producer.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <utility>

#include "db/dialect.hpp"
#include "db/main_pool.hpp"
#include "db/nested_top.hpp"
#include "db/read_rows.hpp"
#include "wells/deps.hpp"
#include "wells/measurement.hpp"
#include "wells/sql.hpp"
#include "wells/ws_subscription.hpp"

namespace vesk::wells {
namespace {

constexpr auto kRefreshAge = std::chrono::seconds(60);

/// Reloads the well-name table once the last refresh is more than a minute old (whole seconds).
void RefreshWellNames(const Deps& d) {
    using std::chrono::floor;
    using std::chrono::seconds;
    const base::SysTime now = d.clock.Now();
    if (floor<seconds>(now) - floor<seconds>(d.well_names.LastUpdate()) <= kRefreshAge) return;
    d.well_names.SetLastUpdate(now);
    shared::InitWellnamesMap(d.main, d.log, d.well_names);  // a failed load keeps the table and logs its own line
}

/// The normalised time of the newest stored row, or the current local time.
std::string NewestTime(const db::Db& well, const base::Clock& clock, base::Log& log) {
    const std::string statement =
        "SELECT DISTINCT " + well.dialect.Top(1) + std::string(sql::kDecodeColumnsNoFlag) + " FROM DECODETABLE" +
        db::OrderByClause(sql::kTimeColumn, sql::kDecodeTieBreakNoFlag, false) + well.dialect.Limit(1);
    try {
        db::Rows rows = well.pool.QueryAll(statement);
        if (!rows.Next()) return base::FormatLocalDateTime(clock.Now());
        try {
            return ScanNewestTime(rows);
        } catch (const db::Error& e) {
            log.Error("wsGetWellRealTimeData scan %s err:%s", statement, e.what());
        }
    } catch (const db::Error& e) {
        log.Error("wsGetWellRealTimeData query %s err:%s", statement, e.what());
    }
    return base::FormatLocalDateTime(clock.Now());
}

/// The rows stored after the bound (the first parameter), oldest first, up to the time of the
/// `window`-th distinct row (the second parameter is the same bound): a poll never reads more than
/// `window` rows besides the rest of its last row's time, and never stops inside a time.
std::string PollStatement(const db::Dialect& dialect, std::size_t window) {
    const std::string order = db::OrderByClause(sql::kTimeColumn, sql::kDecodeTieBreak, true);
    const auto n = static_cast<std::int64_t>(window);
    return "SELECT DISTINCT " + std::string(sql::kDecodeColumns) +
           " FROM DECODETABLE WHERE [4304] > ? AND [4304] <= " + "(SELECT MAX([4304]) FROM (SELECT DISTINCT " +
           dialect.Top(n) + std::string(sql::kDecodeColumns) + " FROM DECODETABLE WHERE [4304] > ?" + order +
           dialect.Limit(n) + ") AS w)" + order;
}

/// What one poll read: its rows, and whether it filled its window, so that more may be stored.
struct Polled {
    LiveBatch rows;
    bool full = false;
};

/// One poll: the rows stored after `begin_time`, oldest first, at most a window of them; moves
/// `begin_time` to the last one, and past the whole window when it is full, even where its last
/// rows could not be read. Nothing when the statement fails.
std::optional<Polled> Poll(const db::Db& well, const shared::LookupTables& tables, base::Log& log,
                           const std::string& id, base::Lang lang, std::size_t window, std::string& begin_time) {
    Polled polled;
    try {
        const std::string bound = well.dialect.DateTimeParam(begin_time);
        // Read as fetched: the window's rows are held once, as the batch.
        db::Rows rows = well.pool.Query(PollStatement(well.dialect, window), {bound, bound});
        std::size_t read = 0;
        std::optional<std::string> unread_end;  // the time of rows at the end that did not scan
        const auto log_and_skip = db::LogAndSkip(log, base::Log::Level::kInfo, "wsGetWellRealTimeData Query Error");
        const auto skip = [&](const db::Error& e) {
            log_and_skip(e);
            ++read;
            try {
                unread_end = rows.DateTime(2);
            } catch (const db::Error&) {
                // a time that cannot be read leaves the end where it was
            }
        };
        for (DecodedRow& row : db::ReadRows(rows, PageRowFromRow, skip)) {
            ++read;
            unread_end.reset();
            polled.rows.push_back(ToLiveRow(row, id, tables, lang));
            begin_time = std::move(row.time);  // as stored, with its milliseconds
        }
        polled.rows.shrink_to_fit();  // the queue counts what the batch holds
        polled.full = read >= window;
        if (polled.full && unread_end) begin_time = std::move(*unread_end);
    } catch (const db::Error& e) {
        log.Info("wsGetWellRealTimeData Query Error", e.what());
        return std::nullopt;
    }
    return polled;
}

void Produce(const Deps& d, const std::string& id, base::Lang lang, std::size_t poll_rows, Subscription& sub) {
    RefreshWellNames(d);
    const auto db_name = d.well_names.DbName(id);
    if (!db_name) {
        d.log.Info("wsGetWellRealTimeData wellsourcename: %s not exist!", id);
        return;
    }
    std::unique_ptr<db::Pool> pool;
    try {
        pool = d.wells.Open(*db_name);
    } catch (const db::Error& e) {
        d.log.Error("wsGetWellRealTimeData sql open db err:", e.what());
        d.console.Println(std::string("wsGetWellRealTimeData sql open db err: ") + e.what());
        return;
    }
    // A well's database is on the main database's server, so its statements take the same forms.
    const db::Db well{*pool, d.main.dialect};
    std::string begin_time = NewestTime(well, d.clock, d.log);
    while (sub.WaitPoll()) {
        // A full window may leave rows behind: the next poll follows at once, and its batch is
        // queued only when it has rows, so a backlog goes out window by window behind the queue's
        // bounds while a beat still gives one batch.
        bool follow_up = false;
        for (;;) {
            auto polled = Poll(well, d.lookup, d.log, id, lang, poll_rows, begin_time);
            if (!polled) break;
            if ((!follow_up || !polled->rows.empty()) && !sub.Put(std::move(polled->rows))) return;
            if (!polled->full || sub.Stopped()) break;
            follow_up = true;
        }
    }
}

}  // namespace

void RunProducer(const Deps& d, const std::string& id, base::Lang lang, std::size_t poll_rows, Subscription& sub) {
    try {
        Produce(d, id, lang, std::max<std::size_t>(poll_rows, 1), sub);
    } catch (const std::exception& e) {
        d.log.Error("wsGetWellRealTimeData fault:", e.what());
    }
    sub.Close();
}

}  // namespace vesk::wells
