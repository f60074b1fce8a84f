#include "wells/ws_producer.hpp"

#include <chrono>
#include <ctime>
#include <memory>
#include <utility>

#include "db/dialect.hpp"
#include "db/main_pool.hpp"
#include "db/nested_top.hpp"
#include "db/read_rows.hpp"
#include "shared/services.hpp"
#include "wells/measurement.hpp"
#include "wells/sql.hpp"
#include "wells/ws_subscription.hpp"

namespace vesk::wells {
namespace {

constexpr auto kRefreshAge = std::chrono::seconds(60);

/// Reloads the well-name table once the last refresh is more than a minute old (whole seconds).
void RefreshWellNames(core::Services& s) {
    using std::chrono::floor;
    using std::chrono::seconds;
    const core::SysTime now = s.clock.Now();
    if (floor<seconds>(now) - floor<seconds>(s.well_names.LastUpdate()) <= kRefreshAge) return;
    s.well_names.SetLastUpdate(now);
    core::InitWellnamesMap(s);  // a failed load keeps the table and logs its own line
}

/// The normalised time of the newest stored row, or the current local time.
std::string NewestTime(const core::db::Dialect& dialect, const core::Clock& clock, core::Log& log,
                       core::db::Pool& pool) {
    const std::string statement =
        "SELECT DISTINCT " + dialect.Top(1) + std::string(sql::kDecodeColumnsNoFlag) + " FROM DECODETABLE" +
        core::db::OrderByClause(sql::kTimeColumn, sql::kDecodeTieBreakNoFlag, false) + dialect.Limit(1);
    try {
        core::db::Rows rows = pool.QueryAll(statement);
        if (!rows.Next()) return core::FormatLocalDateTime(clock.Now());
        try {
            return ScanNewestTime(rows);
        } catch (const core::db::Error& e) {
            log.Error("wsGetWellRealTimeData scan %s err:%s", statement, e.what());
        }
    } catch (const core::db::Error& e) {
        log.Error("wsGetWellRealTimeData query %s err:%s", statement, e.what());
    }
    return core::FormatLocalDateTime(clock.Now());
}

/// One poll: the rows stored after `begin_time`, oldest first; moves `begin_time` to the last one.
/// Nothing when the statement fails.
std::optional<LiveBatch> Poll(const core::db::Dialect& dialect, const core::LookupTables& tables, core::Log& log,
                              core::db::Pool& pool, const std::string& id, core::Lang lang, std::string& begin_time) {
    LiveBatch batch;
    try {
        const std::string statement = "SELECT DISTINCT " + std::string(sql::kDecodeColumns) +
                                      " FROM DECODETABLE WHERE [4304] > ?" +
                                      core::db::OrderByClause(sql::kTimeColumn, sql::kDecodeTieBreak, true);
        core::db::Rows rows = pool.QueryAll(statement, {dialect.DateTimeParam(begin_time)});
        const auto skip_logged =
            core::db::LogAndSkip(log, core::Log::Level::kInfo, "wsGetWellRealTimeData Query Error");
        for (DecodedRow& row : core::db::ReadRows(rows, PageRowFromRow, skip_logged)) {
            batch.push_back(ToLiveRow(row, id, tables, lang));
            begin_time = std::move(row.time);  // as stored, with its milliseconds
        }
    } catch (const core::db::Error& e) {
        log.Info("wsGetWellRealTimeData Query Error", e.what());
        return std::nullopt;
    }
    return batch;
}

void Produce(core::Services& s, const std::string& id, core::Lang lang, Subscription& sub) {
    RefreshWellNames(s);
    const auto db_name = s.well_names.DbName(id);
    if (!db_name) {
        s.log.Info("wsGetWellRealTimeData wellsourcename: %s not exist!", id);
        return;
    }
    std::unique_ptr<core::db::Pool> pool;
    try {
        pool = s.wells.Open(*db_name);
    } catch (const core::db::Error& e) {
        s.log.Error("wsGetWellRealTimeData sql open db err:", e.what());
        s.console.Println(std::string("wsGetWellRealTimeData sql open db err: ") + e.what());
        return;
    }
    std::string begin_time = NewestTime(s.dialect, s.clock, s.log, *pool);
    while (sub.WaitPoll()) {
        auto batch = Poll(s.dialect, s.lookup, s.log, *pool, id, lang, begin_time);
        if (batch && !sub.Put(std::move(*batch))) break;
    }
}

}  // namespace

void RunProducer(core::Services& s, const std::string& id, core::Lang lang, Subscription& sub) {
    try {
        Produce(s, id, lang, sub);
    } catch (const std::exception& e) {
        s.log.Error("wsGetWellRealTimeData fault:", e.what());
    }
    sub.Close();
}

}  // namespace vesk::wells
