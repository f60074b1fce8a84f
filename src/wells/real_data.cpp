// The newest decoded measurements of a well, with its newest inclination and azimuth readings.
#include <string>
#include <vector>

#include "base/decimal.hpp"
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
using model::getWellRealTimeData_req;
using model::getWellRealTimeDataResp;

/// The newest reading of one statement; empty texts when it fails or finds no row.
model::jx Reading(const db::Db& well, std::string_view from) {
    model::jx reading{"", ""};
    try {
        // With DISTINCT a statement may sort only by columns it selects, so kReadingColumns must
        // keep both the time and the value that `from` orders by. The dialect is asked for the row
        // limit twice, before the columns and at the end.
        std::string statement = "SELECT DISTINCT " + well.dialect.Top(1);
        statement.append(sql::kReadingColumns).append(" FROM ").append(from).append(well.dialect.Limit(1));
        auto rows = well.pool.Query(statement);
        if (rows.Next()) {
            const std::string time = rows.DateTime(0);
            const float value = rows.Real32(1);
            reading.value = base::FixedNearestEven(value, 2);
            reading.time = TimeOfDay(time);
        }
    } catch (const db::Error&) {
        return {"", ""};
    }
    return reading;
}

// Turns the id into a database name, reads the newest rows, then the two readings. A failure
// before the readings answers the defaults without an end line, while a failed reading only leaves
// its own two texts empty.
Reply<getWellRealTimeDataResp> RealTimeData(const Deps& d, const getWellRealTimeData_req& req, base::Lang lang) {
    const auto db_name = d.well_names.DbName(req.id);
    if (!db_name) {
        d.log.Info("wellsourcename: %s not exist!", req.id);
        return Reply<getWellRealTimeDataResp>::NoEndLine({});  // the defaults: readings "0" at "00:00:00"
    }
    std::unique_ptr<db::Pool> pool;
    try {
        pool = d.wells.Open(*db_name);
    } catch (const db::Error&) {
        d.log.Info("Connecting Error", "sql open failed");
        return Reply<getWellRealTimeDataResp>::NoEndLine({});
    }
    // A well's database is on the main database's server, so its statements take the same forms.
    const db::Db well{*pool, d.main.dialect};

    std::vector<model::GetHisWellRespdata> data;
    std::string newest_time;
    try {
        std::string statement = "SELECT DISTINCT " + well.dialect.Top(req.count);
        statement.append(sql::kDecodeColumns).append(" FROM ").append(sql::kDecodeTable);
        // Without the tie-break, the limit could cut a different set out of rows with equal times
        // on each call.
        statement += db::OrderByClause(sql::kTimeColumn, sql::kDecodeTieBreak, false);
        statement += well.dialect.Limit(req.count);
        auto rows = well.pool.Query(statement);
        const RowStyle style = MakeRowStyle(d.lookup, d.page_settings, req.opuser, lang);
        const auto skip_logged = db::LogAndSkip(d.log, base::Log::Level::kInfo, "Query Error");
        for (const DecodedRow& row : db::ReadRows(rows, PageRowFromRow, skip_logged)) {
            // The first row that can be read gives the newest time, since unreadable ones are
            // skipped. It is taken from the row itself because TimeWarn needs the normalised form,
            // not one shaped by the user's style.
            if (data.empty()) newest_time = shared::NormalizeTime(row.time);
            data.push_back(FormatRow(row, req.id, style));
        }
    } catch (const db::Error& e) {
        // Rows already collected are given up here, so a fetch that breaks off is not passed on as
        // a shorter list.
        d.log.Info("Query Error", e.what());
        return Reply<getWellRealTimeDataResp>::NoEndLine({});
    }

    getWellRealTimeDataResp resp;
    // Counts the rows of this answer, not those stored: if 50 are fetched and two skipped, it is
    // 48. Read before data is moved out below.
    resp.total = static_cast<std::int32_t>(data.size());
    if (!data.empty()) {
        resp.time_warn = TimeWarn(newest_time, d.clock.Now());
        resp.data = std::move(data);
    }
    // Both readings search the whole table, so they can be older than every row in data.
    resp.jx = Reading(well, sql::kInclinationFrom);
    resp.fw = Reading(well, sql::kAzimuthFrom);
    return Reply<getWellRealTimeDataResp>::Ok(std::move(resp));
}

}  // namespace

void RegisterRealDataRoutes(http::Router& router, const Deps& d) {
    const http::JsonOptions<getWellRealTimeData_req> stdout_lines{http::Lines::kStdout, "getWellRealTimeData", {}};
    router.Json<getWellRealTimeData_req>(
        "getWellRealData", [d](const getWellRealTimeData_req& req) { return RealTimeData(d, req, base::Lang::kZh); },
        stdout_lines);
    // The copy changes only the label, so both languages write their lines to the same place.
    auto en_lines = stdout_lines;
    en_lines.label = "getWellRealTimeData_en";
    router.Json<getWellRealTimeData_req>(
        "getWellRealData_en", [d](const getWellRealTimeData_req& req) { return RealTimeData(d, req, base::Lang::kEn); },
        en_lines);
}

}  // namespace vesk::wells
