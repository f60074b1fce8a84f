#include "wells/ws_producer.hpp"

#include <chrono>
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

/// One poll: the rows stored after `begin_time`, oldest first; moves `begin_time` to the last one.
/// Nothing when the statement fails.
std::optional<LiveBatch> Poll(const db::Db& well, const shared::LookupTables& tables, base::Log& log,
                              const std::string& id, base::Lang lang, std::string& begin_time) {
    LiveBatch batch;
    try {
        const std::string statement = "SELECT DISTINCT " + std::string(sql::kDecodeColumns) +
                                      " FROM DECODETABLE WHERE [4304] > ?" +
                                      db::OrderByClause(sql::kTimeColumn, sql::kDecodeTieBreak, true);
        db::Rows rows = well.pool.QueryAll(statement, {well.dialect.DateTimeParam(begin_time)});
        const auto skip_logged = db::LogAndSkip(log, base::Log::Level::kInfo, "wsGetWellRealTimeData Query Error");
        for (DecodedRow& row : db::ReadRows(rows, PageRowFromRow, skip_logged)) {
            batch.push_back(ToLiveRow(row, id, tables, lang));
            begin_time = std::move(row.time);  // as stored, with its milliseconds
        }
    } catch (const db::Error& e) {
        log.Info("wsGetWellRealTimeData Query Error", e.what());
        return std::nullopt;
    }
    return batch;
}

void Produce(const Deps& d, const std::string& id, base::Lang lang, Subscription& sub) {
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
        auto batch = Poll(well, d.lookup, d.log, id, lang, begin_time);
        if (batch && !sub.Put(std::move(*batch))) break;
    }
}

}  // namespace

void RunProducer(const Deps& d, const std::string& id, base::Lang lang, Subscription& sub) {
    try {
        Produce(d, id, lang, sub);
    } catch (const std::exception& e) {
        d.log.Error("wsGetWellRealTimeData fault:", e.what());
    }
    sub.Close();
}

}  // namespace vesk::wells
