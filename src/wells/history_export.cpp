// Every decoded measurement of a well's time window as a CSV file in the download folder.
#include <cstdio>
#include <string>
#include <vector>

#include "core/csv.hpp"
#include "core/db/main_pool.hpp"
#include "core/display.hpp"
#include "core/http/router.hpp"
#include "core/services.hpp"
#include "model/wells.hpp"
#include "wells/measurement.hpp"
#include "wells/routes.hpp"
#include "wells/sql.hpp"

namespace vesk::wells {
namespace {

using model::exportWellHisResp;
using model::GetHisWellReq;

const std::vector<std::string> kHeaderZh = {"时间", "井深", "参数名", "解码值", "单位", "精度", "备注"};
const std::vector<std::string> kHeaderEn = {"Time", "Depth", "Parameters", "Decoding value", "Unit", "Accuracy"};

std::string Fixed(double v, const char* format) {
    char buf[400];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

/// Reads every row of the window in the requested order and appends its record to `csv`.
/// Failures are logged with the route's label and leave the rows read so far.
void AppendRows(core::Services& s, const GetHisWellReq& req, core::Lang lang, const std::string& label,
                std::string& csv) {
    const bool en = lang == core::Lang::kEn;
    const auto db_name = s.well_names.DbName(req.id);
    if (!db_name) {
        s.log.Info(label + " wellsourcename: %s not exist!", req.id);
        return;
    }
    auto pool = core::db::GetOdbcConn(s, *db_name);
    if (!pool) {
        s.log.Info(label + " Connecting Error", "sql open failed");
        return;
    }
    const RowStyle style = MakeRowStyle(s, req.opuser, lang);
    std::vector<std::string> record(en ? kHeaderEn.size() : kHeaderZh.size());
    try {
        const DecodeWindow window = MakeDecodeWindow(s.dialect, req.beginTime, req.endTime);
        std::string statement = "SELECT DISTINCT ";
        statement.append(en ? sql::kDecodeColumnsNoFlag : sql::kDecodeColumns).append(" FROM ").append(window.from);
        statement.append(" ORDER BY ").append(sql::kTimeColumn).append(req.if_asc ? " ASC" : " DESC");
        auto rows = pool->Query(statement, window.params);
        while (rows.Next()) {
            DecodedRow row;
            try {
                row = ScanDecodedRow(rows, en ? Scan::kExportEn64 : Scan::kExport64);
            } catch (const core::db::Error& e) {
                s.log.Info("Query Error", e.what());
                continue;
            }
            FormattedValue f = FormatValue(row.code, row.value, style);
            record[0] = core::DoTimeByPs(s.lookup, core::NormalizeTime(row.time), style.ps);
            record[1] = Fixed(row.welldepth, "%.3f");
            record[2] = std::move(f.name);
            record[3] = std::move(f.value);
            record[4] = std::move(f.unit);
            record[5] = Fixed(row.precision, "%.2f");
            if (!en) record[6] = row.if_warning == 1 ? "误码" : "";
            core::csv::AppendRecord(csv, record);
        }
    } catch (const core::db::Error& e) {
        s.log.Info(label + " Query Error", e.what());
    }
}

exportWellHisResp ExportHistory(core::Services& s, const GetHisWellReq& req, const core::http::CallContext& ctx,
                                core::Lang lang) {
    const std::string label = lang == core::Lang::kEn ? "exportWellHistory_en" : "exportWellHistory";
    std::string csv = core::csv::Begin(lang == core::Lang::kEn ? kHeaderEn : kHeaderZh);
    AppendRows(s, req, lang, label, csv);

    exportWellHisResp resp;
    std::string error;
    if (auto name = core::csv::WriteExport(s.downloads, ctx.start, csv, error)) {
        resp.fileId = std::move(*name);
    } else {
        s.log.Error(error);
    }
    return resp;
}

}  // namespace

void RegisterHistoryExportRoutes(core::http::Router& router, core::Services& s) {
    const core::http::JsonOptions<GetHisWellReq> stdout_lines{core::http::Lines::kStdout, {}, {}};
    router.Json<GetHisWellReq>(
        "exportWellHistory",
        [&s](const GetHisWellReq& req, const core::http::CallContext& ctx) {
            return ExportHistory(s, req, ctx, core::Lang::kZh);
        },
        stdout_lines);
    router.Json<GetHisWellReq>(
        "exportWellHistory_en",
        [&s](const GetHisWellReq& req, const core::http::CallContext& ctx) {
            return ExportHistory(s, req, ctx, core::Lang::kEn);
        },
        stdout_lines);
}

}  // namespace vesk::wells
