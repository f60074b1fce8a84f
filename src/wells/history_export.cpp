// Every decoded measurement of a well's time window as a CSV file in the download folder.
#include <charconv>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "base/csv.hpp"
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

using model::exportWellHisResp;
using model::GetHisWellReq;

const std::vector<std::string> kHeaderZh = {"时间", "井深", "参数名", "解码值", "单位", "精度", "备注"};
const std::vector<std::string> kHeaderEn = {"Time", "Depth", "Parameters", "Decoding value", "Unit", "Accuracy"};

/// The value with `decimals` decimals, as printf's "%.Nf" writes it (exact rounding of the double).
void Fixed(std::string& out, double v, int decimals) {
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    out.assign(buf, r.ec == std::errc() ? r.ptr : buf);
}

/// The well's pool and its rows of the window in the requested order. Failures are logged with the
/// route's label and leave `rows` empty (an export without rows).
struct Source {
    std::unique_ptr<db::Pool> pool;
    std::optional<db::Rows> rows;
};

Source OpenRows(const Deps& d, const GetHisWellReq& req, bool en, const std::string& label) {
    Source src;
    const auto db_name = d.well_names.DbName(req.id);
    if (!db_name) {
        d.log.Info(label + " wellsourcename: %s not exist!", req.id);
        return src;
    }
    try {
        src.pool = d.wells.Open(*db_name);
    } catch (const db::Error&) {
        d.log.Info(label + " Connecting Error", "sql open failed");
        return src;
    }
    // A well's database is on the main database's server, so its statements take the same forms.
    const db::Db well{*src.pool, d.main.dialect};
    try {
        const DecodeWindow window = MakeDecodeWindow(well.dialect, req.beginTime, req.endTime);
        std::string statement = "SELECT DISTINCT ";
        statement.append(en ? sql::kDecodeColumnsNoFlag : sql::kDecodeColumns).append(" FROM ").append(window.from);
        statement +=
            db::OrderByClause(sql::kTimeColumn, en ? sql::kDecodeTieBreakNoFlag : sql::kDecodeTieBreak, req.if_asc);
        src.rows.emplace(well.pool.Query(statement, window.params));
    } catch (const db::Error& e) {
        d.log.Info(label + " Query Error", e.what());
    }
    return src;
}

/// Writes a record for each row as it is read, so the export's memory does not grow with its
/// rows. A failed read is logged with the route's label and leaves the records written so far.
void WriteRows(base::Log& log, const RowStyle& style, const std::string& label, db::Rows& rows,
               base::csv::ExportWriter& out) {
    const bool en = style.lang == base::Lang::kEn;
    std::vector<std::string> record(en ? kHeaderEn.size() : kHeaderZh.size());
    const Scan scan = en ? Scan::kExportEn64 : Scan::kExport64;
    const auto row_from = [scan](const db::Rows& r) { return ScanDecodedRow(r, scan); };
    const auto skip_logged = db::LogAndSkip(log, base::Log::Level::kInfo, "Query Error");
    try {
        for (const DecodedRow& row : db::ReadRows(rows, row_from, skip_logged)) {
            FormattedValue f = FormatValue(row.code, row.value, style);
            record[0] = shared::DoTimeByPs(*style.tables, shared::NormalizeTime(row.time), style.ps);
            Fixed(record[1], row.welldepth, 3);
            record[2] = std::move(f.name);
            record[3] = std::move(f.value);
            record[4] = std::move(f.unit);
            Fixed(record[5], row.precision, 2);
            if (!en) record[6] = row.if_warning == 1 ? "误码" : "";
            out.Record(record);
        }
    } catch (const db::Error& e) {
        log.Info(label + " Query Error", e.what());
    }
}

exportWellHisResp ExportHistory(const Deps& d, const GetHisWellReq& req, const http::CallContext& ctx,
                                base::Lang lang) {
    const bool en = lang == base::Lang::kEn;
    const std::string label = en ? "exportWellHistory_en" : "exportWellHistory";
    // The query runs first; the file is made once its rows can be read, and each row goes to it
    // as it comes.
    Source src = OpenRows(d, req, en, label);
    return base::csv::FileAnswer<exportWellHisResp>(d.log, [&] {
        auto out = base::csv::ExportWriter::Create(d.downloads, ctx.start, en ? kHeaderEn : kHeaderZh);
        if (src.rows) {
            WriteRows(d.log, MakeRowStyle(d.lookup, d.page_settings, req.opuser, lang), label, *src.rows, out);
        }
        return out.Finish();
    });
}

}  // namespace

void RegisterHistoryExportRoutes(http::Router& router, const Deps& d) {
    const http::JsonOptions<GetHisWellReq> stdout_lines{http::Lines::kStdout, {}, {}};
    router.Json<GetHisWellReq>(
        "exportWellHistory",
        [d](const GetHisWellReq& req, const http::CallContext& ctx) {
            return ExportHistory(d, req, ctx, base::Lang::kZh);
        },
        stdout_lines);
    router.Json<GetHisWellReq>(
        "exportWellHistory_en",
        [d](const GetHisWellReq& req, const http::CallContext& ctx) {
            return ExportHistory(d, req, ctx, base::Lang::kEn);
        },
        stdout_lines);
}

}  // namespace vesk::wells
