// The authorizations mirrored into analysis_result_authorize with the places where each
// instrument was later used: a paged list and a workbook export.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "base/xlsx.hpp"
#include "db/exclusion_page.hpp"
#include "db/read_rows.hpp"
#include "http/router.hpp"
#include "instruments/auth_sql.hpp"
#include "instruments/numbers.hpp"
#include "instruments/routes.hpp"
#include "model/instruments_auth.hpp"
#include "shared/session_guards.hpp"
#include "shared/sessions.hpp"

namespace vesk::instruments {
namespace {

namespace sql = auth_sql;
using http::Reply;

/// The filter of both routes: parts of the series number and of the instrument id.
struct PositionFilter {
    std::vector<std::string> conditions;
    db::Params values;
};

PositionFilter MakeFilter(const std::string& sid, const std::string& iid) {
    PositionFilter f;
    if (!sid.empty()) {
        f.conditions.emplace_back(sql::kPositionSeriesLike);
        f.values.emplace_back("%" + sid + "%");
    }
    if (!iid.empty()) {
        f.conditions.emplace_back(sql::kPositionInstrumentLike);
        f.values.emplace_back("%" + iid + "%");
    }
    return f;
}

/// One row read from the position columns after [ID]: every column as text, NULL refused (throws
/// db::Error); the four place-of-use numbers in their two-decimal form.
model::getAuthHisPosRespD ScanPosition(const db::Rows& rows, int first) {
    model::getAuthHisPosRespD d;
    d.series = rows.Text(first);
    d.instrument_id = rows.Text(first + 1);
    d.auth_date = rows.DateTime(first + 2);
    d.expire_date = rows.DateTime(first + 3);
    d.longitude = rows.Text(first + 4);
    d.latitude = rows.Text(first + 5);
    d.auth_mark = rows.Text(first + 6);
    d.authorizer = rows.Text(first + 7);
    d.report_longitude = PlaceNumber(rows.Text(first + 8));
    d.report_latitude = PlaceNumber(rows.Text(first + 9));
    d.wellname = rows.Text(first + 10);
    d.ReportLongitudeX = PlaceNumber(rows.Text(first + 11));
    d.ReportLatitudeY = PlaceNumber(rows.Text(first + 12));
    return d;
}

/// A record of sql::kPositionColumns: [ID], then the position columns.
model::getAuthHisPosRespD PositionFromRow(const db::Rows& rows) {
    rows.Int(0);
    return ScanPosition(rows, 1);
}

Reply<model::getAuthHisPosResp> GetAuthHisPos(const db::Db& main, base::Log& log, const model::getAuthHisPosReq& req) {
    db::ExclusionPage page(main.dialect, sql::kMirrorTable, sql::kPositionColumns);
    const PositionFilter filter = MakeFilter(req.sid, req.iid);
    for (std::size_t i = 0; i < filter.conditions.size(); ++i) page.Where(filter.conditions[i], {filter.values[i]});
    page.OrderBy("[auth_date]", true).IdColumn("[ID]");

    // A failed count is not reported: the total is 0 and every page empty.
    model::getAuthHisPosResp resp;
    try {
        resp.total = page.Count(main.pool, log);
    } catch (const db::Error&) {
    }

    // The page holds `count` rows, or the rows left from its start when fewer remain.
    std::int64_t size = req.count;
    if (resp.total < std::int64_t{req.index} * req.count) {
        size = std::max<std::int64_t>(resp.total - (std::int64_t{req.index} - 1) * req.count, 0);
    }
    if (size == 0) return Reply<model::getAuthHisPosResp>::Ok(std::move(resp));

    std::vector<model::getAuthHisPosRespD> data;
    try {
        // Fewer than `count` rows remain when the page is short, so the page's own limit reads them all.
        auto rows = page.Page(main.pool, req.index, req.count);
        for (auto& d : db::ReadRows(rows, PositionFromRow,
                                    db::LogAndSkip(log, base::Log::Level::kError, "getAuthHisPos scan err:"))) {
            data.push_back(std::move(d));
        }
    } catch (const db::Error& e) {
        log.Error("getAuthHisPos query err:", e.what());
        return Reply<model::getAuthHisPosResp>::NoBodyNoEndLine();
    }
    if (!data.empty()) resp.data = std::move(data);
    return Reply<model::getAuthHisPosResp>::Ok(std::move(resp));
}

Reply<model::GetAuthPosCsvResp> GetAuthorizePosCsv(db::Pool& main, base::Log& log,
                                                   const base::DownloadFolder& downloads,
                                                   const model::getAuthorizePosCsvReq& req, base::SysTime start) {
    const PositionFilter filter = MakeFilter(req.sid, req.iid);
    std::string statement = std::string("SELECT ") + sql::kPositionColumns + " FROM " + sql::kMirrorTable;
    for (std::size_t i = 0; i < filter.conditions.size(); ++i) {
        statement += (i == 0 ? " WHERE " : " AND ") + filter.conditions[i];
    }
    statement += " ORDER BY [ID] DESC";

    base::XlsxTable table;
    table.header = {"仪器系列号", "仪器编码", "授权时间",  "到期时间",  "授权经度", "授权纬度", "使用经度",
                    "使用纬度",   "井名",     "大地坐标X", "大地坐标Y", "工作字",   "授权人"};
    table.align = base::XlsxAlign::kCentreCentre;
    try {
        auto rows = main.QueryAll(statement, filter.values);
        const auto read = [](const db::Rows& r) { return ScanPosition(r, 1); };
        for (const auto& d :
             db::ReadRows(rows, read, db::LogAndSkip(log, base::Log::Level::kError, "getAuthorizePosCsv scan err:"))) {
            table.rows.push_back({d.series, d.instrument_id, d.auth_date, d.expire_date, d.longitude, d.latitude,
                                  d.report_longitude, d.report_latitude, d.wellname, d.ReportLongitudeX,
                                  d.ReportLatitudeY, d.auth_mark, d.authorizer});
        }
    } catch (const db::Error& e) {
        log.Error("getAuthorizePosCsv query err:", e.what());
        return Reply<model::GetAuthPosCsvResp>::NoBodyNoEndLine();
    }
    model::GetAuthPosCsvResp resp;
    resp.fileId = base::ExportXlsx(downloads, log, start, "getAuthorizePosCsv", table);
    return Reply<model::GetAuthPosCsvResp>::Ok(std::move(resp));
}

}  // namespace

void RegisterAuthPositionRoutes(http::Router& router, const Deps& d) {
    // Authorization administrators only; a refusal answers no body and no end line.
    http::JsonOptions<model::getAuthHisPosReq> list;
    list.lines = http::Lines::kStdout;
    list.guard = shared::GuardAuthAdmin(d.sessions, d.clock, &model::getAuthHisPosReq::opuser,
                                        &model::getAuthHisPosReq::opuser_uuid);
    list.refusal = http::Refusal::NoBody(false);
    router.Json<model::getAuthHisPosReq>(
        "getAuthHisPos",
        [main = d.main, &log = d.log](const model::getAuthHisPosReq& req) { return GetAuthHisPos(main, log, req); },
        std::move(list));
    http::JsonOptions<model::getAuthorizePosCsvReq> xlsx;
    xlsx.lines = http::Lines::kStdout;
    router.Json<model::getAuthorizePosCsvReq>(
        "getAuthorizePosCsv",
        [&main = d.main.pool, &log = d.log, &downloads = d.downloads](const model::getAuthorizePosCsvReq& req,
                                                                      const http::CallContext& ctx) {
            return GetAuthorizePosCsv(main, log, downloads, req, ctx.start);
        },
        std::move(xlsx));
}

}  // namespace vesk::instruments
