// The well-site attendance records of the service crews: a filtered list paged newest arrival
// first, and the same records as a CSV export.
#include "model/attendance.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "base/csv.hpp"
#include "db/count.hpp"
#include "db/nested_top.hpp"
#include "db/read_rows.hpp"
#include "fieldservice/deps.hpp"
#include "fieldservice/routes.hpp"
#include "fieldservice/sql.hpp"
#include "http/router.hpp"
#include "shared/display.hpp"

namespace vesk::fieldservice {
namespace {

using http::Reply;
using model::get_up_off_well_info_req;
using model::get_up_off_well_info_resp;
using model::Up_off_well;

/// "FROM" text of the filtered table with its parameters. The patterns keep "%" and "_" of the
/// request as wildcards.
struct Filter {
    std::string from;
    db::Params params;
};

Filter MakeFilter(const get_up_off_well_info_req& req) {
    std::vector<std::string> conditions;
    Filter f;
    if (!req.wellname.empty()) {
        conditions.emplace_back(sql::kAttendanceWellLike);
        f.params.emplace_back("%" + req.wellname + "%");
    }
    if (!req.user.empty()) {
        conditions.emplace_back(sql::kAttendanceUserLike);
        f.params.emplace_back("%" + req.user + "%");
    }
    if (req.if_es) conditions.emplace_back(sql::kAttendanceEngineering);
    f.from = "WORKHOURS";
    for (size_t i = 0; i < conditions.size(); ++i) f.from += (i == 0 ? " WHERE " : " and ") + conditions[i];
    return f;
}

std::string ServiceTypeLabel(std::int64_t type) {
    switch (type) {
        case 0:
            return "其他服务";
        case 1:
            return "工程服务";
        case 2:
            return "售后服务";
        default:
            return {};
    }
}

std::string OpTypeLabel(const std::string& code) {
    static const char* const kLabels[] = {"一级定向",     "二级定向",     "一级仪器操作",
                                          "二级仪器操作", "三级仪器操作", "四级仪器操作"};
    if (code.size() != 1 || code[0] < '0' || code[0] > '5') return {};
    return kLabels[code[0] - '0'];
}

/// A stored time as shown: empty stays empty, a text starting with "-" is no time, a full
/// date-time goes into the user's date form, anything shorter is kept as it is.
std::string ShowTime(const shared::LookupTables& lookup, const std::string& t, const model::page_setting_req& ps) {
    if (t.empty() || t[0] == '-') return {};
    return shared::ShownTime(lookup, t, ps);
}

/// Reads the first seven columns of a record (sql::kAttendanceExportColumns); throws
/// db::Error when a value is absent.
Up_off_well ScanRecord(const shared::LookupTables& lookup, const db::Rows& rows, const model::page_setting_req& ps) {
    Up_off_well r;
    r.wellname = rows.Text(0);
    r.service_type = ServiceTypeLabel(rows.Int(1));
    r.user = rows.Text(2);
    r.up_well_time = ShowTime(lookup, rows.DateTime(3), ps);
    r.off_well_time = ShowTime(lookup, rows.DateTime(4), ps);
    r.entry_time = ShowTime(lookup, rows.DateTime(5), ps);
    r.out_time = ShowTime(lookup, rows.DateTime(6), ps);
    return r;
}

/// A whole record of sql::kAttendanceColumns: the seven columns and the operation type.
Up_off_well ScanPageRecord(const shared::LookupTables& lookup, const db::Rows& rows,
                           const model::page_setting_req& ps) {
    Up_off_well r = ScanRecord(lookup, rows, ps);
    r.op_type = OpTypeLabel(rows.Text(7));
    return r;
}

/// The page size: `count` while the matching records reach the page's end, else what is left of
/// them on it, never below 0. A negative `count` stays as it is, so that the page statement fails
/// on it as the database refuses a negative row limit.
db::NestedTopPage PageCounts(std::int64_t index, std::int64_t count, std::int64_t total) {
    auto page = db::NestedTopCounts(index, count, total);
    if (count >= 0 && page.cnt < 0) page.cnt = 0;
    return page;
}

Reply<get_up_off_well_info_resp> AttendancePage(const Deps& d, const get_up_off_well_info_req& req) {
    const auto ps = d.page_settings.Get(req.opuser);
    const Filter filter = MakeFilter(req);

    const std::string count_sql = "SELECT COUNT(*) FROM (SELECT DISTINCT " + std::string(sql::kAttendanceColumns) +
                                  " FROM " + filter.from + ") AS counted";
    std::int64_t total = 0;
    try {
        total = db::GetRecordCount(d.main.pool, count_sql, filter.params, d.log);
    } catch (const db::Error& e) {
        d.log.Error("%s err:%v", count_sql, e.what());
        return Reply<get_up_off_well_info_resp>::NoBodyNoEndLine();
    }

    std::vector<Up_off_well> data;
    try {
        const auto page = PageCounts(req.index, req.count, total);
        const db::NestedTopQuery q{sql::kAttendanceColumns, filter.from, sql::kAttendanceOrder, false,
                                   sql::kAttendanceTieBreak};
        auto rows = d.main.pool.Query(db::NestedTopSql(d.main.dialect, q, page), filter.params);
        const auto read = [&d, &ps](const db::Rows& r) { return ScanPageRecord(d.lookup, r, ps); };
        for (auto& r : db::ReadRows(
                 rows, read, db::LogAndSkip(d.log, base::Log::Level::kInfo, "get_up_off_well_info Query Error"))) {
            data.push_back(std::move(r));
        }
    } catch (const db::Error& e) {
        d.log.Info("Query Error", e.what());
        return Reply<get_up_off_well_info_resp>::NoBodyNoEndLine();
    }

    get_up_off_well_info_resp resp;
    resp.total = total;
    if (!data.empty()) {
        std::reverse(data.begin(), data.end());  // the page arrives oldest first
        resp.data = std::move(data);
    }
    return Reply<get_up_off_well_info_resp>::Ok(std::move(resp));
}

const std::vector<std::string> kExportHeader = {"井号",         "服务类别",     "上井人员",    "人员上井时间",
                                                "仪器入井时间", "仪器出井时间", "人员离井时间"};

model::get_csv_resp AttendanceExport(const Deps& d, const get_up_off_well_info_req& req, const http::CallContext& ctx) {
    const auto ps = d.page_settings.Get(req.opuser);
    const Filter filter = MakeFilter(req);
    std::string csv = base::csv::Begin(kExportHeader);
    try {
        auto rows =
            d.main.pool.Query("SELECT DISTINCT " + std::string(sql::kAttendanceExportColumns) + " FROM " + filter.from +
                                  db::OrderByClause(sql::kAttendanceOrder, sql::kAttendanceExportTieBreak, false),
                              filter.params);
        const auto read = [&d, &ps](const db::Rows& r) { return ScanRecord(d.lookup, r, ps); };
        for (auto& r : db::ReadRows(
                 rows, read, db::LogAndSkip(d.log, base::Log::Level::kInfo, "get_get_up_off_well_csv Query Error"))) {
            const std::vector<std::string> record = {std::move(r.wellname),     std::move(r.service_type),
                                                     std::move(r.user),         std::move(r.up_well_time),
                                                     std::move(r.entry_time),   std::move(r.out_time),
                                                     std::move(r.off_well_time)};
            base::csv::AppendRecord(csv, record);
        }
    } catch (const db::Error& e) {
        d.log.Info("Query Error", e.what());
    }

    return base::csv::FileAnswer<model::get_csv_resp>(
        d.log, [&] { return base::csv::WriteExport(d.downloads, ctx.start, csv); });
}

}  // namespace

void RegisterAttendanceRoutes(http::Router& router, const Deps& d) {
    router.Json<get_up_off_well_info_req>("get_up_off_well_info",
                                          [d](const get_up_off_well_info_req& req) { return AttendancePage(d, req); });
    http::JsonOptions<get_up_off_well_info_req> csv;
    csv.label = "get_get_up_off_well_csv";
    router.Json<get_up_off_well_info_req>(
        "get_up_off_well_csv",
        [d](const get_up_off_well_info_req& req, const http::CallContext& ctx) {
            return AttendanceExport(d, req, ctx);
        },
        csv);
}

}  // namespace vesk::fieldservice
