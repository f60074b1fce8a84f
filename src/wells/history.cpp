// A page of a well's decoded measurements within an optional time window.
#include <algorithm>
#include <string>

#include "db/count.hpp"
#include "db/main_pool.hpp"
#include "db/nested_top.hpp"
#include "db/read_rows.hpp"
#include "http/router.hpp"
#include "model/wells.hpp"
#include "shared/display.hpp"
#include "wells/deps.hpp"
#include "wells/measurement.hpp"
#include "wells/routes.hpp"
#include "wells/sql.hpp"

namespace vesk::wells {
namespace {

using http::Reply;
using model::GetHisWellReq;
using model::GetHisWellResp;

// Runs in a fixed order: find the well's database, open it, count the rows of the window, then
// read one page. An unknown well or a failed connection gives an empty page, a failed statement
// gives no body at all.
Reply<GetHisWellResp> WellHistory(const Deps& d, const GetHisWellReq& req, base::Lang lang) {
    const std::string label = lang == base::Lang::kEn ? "getWellHistory_en" : "getWellHistory";
    const RowStyle style = MakeRowStyle(d.lookup, d.page_settings, req.opuser, lang);
    const auto db_name = d.well_names.DbName(req.id);
    if (!db_name) {
        d.log.Info("wellsourcename: %s not exist!", req.id);
        return Reply<GetHisWellResp>::NoEndLine({});  // an empty page
    }
    std::unique_ptr<db::Pool> pool;
    try {
        pool = d.wells.Open(*db_name);
    } catch (const db::Error&) {
        d.log.Info(label + " Connecting Error", "sql open failed");
        return Reply<GetHisWellResp>::NoEndLine({});
    }
    // A well's database is on the main database's server, so its statements take the same forms.
    const db::Db well{*pool, d.main.dialect};

    // Rows equal in all the decode columns count once. The text stops at FROM so that the log line
    // below can complete it with a table name when no window could be built.
    std::string count_sql = "SELECT COUNT(*) FROM (SELECT DISTINCT " + std::string(sql::kDecodeColumns) + " FROM ";
    DecodeWindow window;
    std::int64_t total = 0;
    try {
        window = MakeDecodeWindow(well.dialect, req.beginTime, req.endTime);
    } catch (const db::Error& e) {
        d.log.Error("%s err:%v", count_sql + "DECODETABLE) AS counted", e.what());
        return Reply<GetHisWellResp>::NoBodyNoEndLine();
    }
    count_sql += window.from + ") AS counted";
    try {
        // The page query reuses this same window and its parameters, so total and page are cut
        // from the same condition.
        total = db::GetRecordCount(well.pool, count_sql, window.params, d.log);
    } catch (const db::Error& e) {
        d.log.Error("%s err:%v", count_sql, e.what());
        return Reply<GetHisWellResp>::NoBodyNoEndLine();
    }

    const auto page = db::NestedTopCounts(req.index, req.count, total);
    std::vector<model::GetHisWellRespdata> data;
    std::string first_time;  // normalised time of the page's first row in the route's order
    try {
        const db::NestedTopQuery q{sql::kDecodeColumns, window.from, sql::kTimeColumn, req.if_asc,
                                   sql::kDecodeTieBreak};
        auto rows = well.pool.Query(db::NestedTopSql(well.dialect, q, page), window.params);
        // A row that cannot be read is logged and skipped, so the page can be shorter than asked
        // while total still includes that row.
        const auto skip_logged = db::LogAndSkip(d.log, base::Log::Level::kInfo, "Query Error");
        for (const DecodedRow& row : db::ReadRows(rows, PageRowFromRow, skip_logged)) {
            first_time = shared::NormalizeTime(row.time);  // rows arrive reversed: the last one read leads
            data.push_back(FormatRow(row, req.id, style));
        }
    } catch (const db::Error& e) {
        // An error in mid-read drops the rows already collected; no partial page is sent.
        d.log.Info("Query Error", e.what());
        return Reply<GetHisWellResp>::NoBodyNoEndLine();
    }

    GetHisWellResp resp;
    resp.total = static_cast<std::int32_t>(total);
    if (!data.empty()) {
        // Rows read as C, B, A are sent as A, B, C, and first_time is A's. In descending order
        // that is the page's latest time, in ascending order its earliest, and TimeWarn judges
        // that row alone.
        std::reverse(data.begin(), data.end());
        resp.time_warn = TimeWarn(first_time, d.clock.Now());
        resp.data = std::move(data);
    }
    return Reply<GetHisWellResp>::Ok(std::move(resp));
}

}  // namespace

void RegisterHistoryRoutes(http::Router& router, const Deps& d) {
    // The two routes share these options and one handler; the language passed in picks the log
    // label, the names and the units' texts.
    const http::JsonOptions<GetHisWellReq> stdout_lines{http::Lines::kStdout, {}, {}};
    router.Json<GetHisWellReq>(
        "getWellHistory", [d](const GetHisWellReq& req) { return WellHistory(d, req, base::Lang::kZh); }, stdout_lines);
    router.Json<GetHisWellReq>(
        "getWellHistory_en", [d](const GetHisWellReq& req) { return WellHistory(d, req, base::Lang::kEn); },
        stdout_lines);
}

}  // namespace vesk::wells
