// The workbook of every instrument's working times and fault counts.
#include <string>
#include <utility>
#include <vector>

#include "analytics/routes.hpp"
#include "base/xlsx.hpp"
#include "db/read_rows.hpp"
#include "http/router.hpp"
#include "model/analytics.hpp"
#include "model/settings.hpp"
#include "shared/display.hpp"

namespace vesk::analytics {

namespace {

using base::Lang;
using http::Reply;

// The six columns stand in the order of the workbook's headings, since cells are written as they
// are read. Instruments of one series stay together, with the ID fixing the order inside the
// series.
constexpr const char* kWorkingTimes =
    "SELECT [series_num],[instrument_id],[work_time],[repair_cnt],[save_time],[total_worktime] "
    "FROM [mt_analysis_result] WHERE [if_available] !=1 ORDER BY [series_num], [ID]";

/// The cells of a row of kWorkingTimes, the save time as stored. Throws db::Error when a
/// column is NULL or unreadable.
std::vector<std::string> WorkingTimeFromRow(const db::Rows& rows) {
    std::vector<std::string> cells;
    cells.reserve(6);
    // Column 4 is the save time, read as a date and time; the other five are taken as text.
    for (int col = 0; col < 6; ++col) cells.push_back(col == 4 ? rows.DateTime(col) : rows.Text(col));
    return cells;
}

// Builds the workbook in memory and exports it only after the query and all row handling have
// succeeded, so a db::Error on the way leaves nothing to clean up.
Reply<model::MhExportResp> GetMtAnalysisCsv(const Deps& d, const model::get_page_setting_req& req, base::SysTime start,
                                            Lang lang) {
    const std::string label = lang == Lang::kEn ? "getMtAnalysisCsv_en" : "getMtAnalysisCsv";
    const auto ps = d.page_settings.Get(req.opuser);
    base::XlsxWriter book;
    // The headings go in first because rows appear in the order they are added.
    book.AddRow(lang == Lang::kEn ? std::vector<std::string>{"Instrument Series No.", "Instrument Serial No.",
                                                             "Current accumulated working time", "Maintenance Times",
                                                             "Upload time", "Accumulated working time before delivery"}
                                  : std::vector<std::string>{"仪器系列号", "仪器编码", "当前累计工作时间", "故障次数",
                                                             "上传时间", "出厂累计工作时间"});
    try {
        auto rows = d.main.pool.Query(kWorkingTimes);
        const auto log_row = db::LogAndSkip(d.log, base::Log::Level::kError, label + " scan err:");
        for (auto& cells : db::ReadRows(rows, WorkingTimeFromRow, log_row)) {
            // Index 4 is valid for every row, as WorkingTimeFromRow always returns six cells. It
            // must stay in step with the column order of kWorkingTimes.
            cells[4] = shared::DoTimeByPs(d.lookup, cells[4], ps);
            book.AddRow(cells);
        }
    } catch (const db::Error& e) {
        d.log.Error(label + " query err:", e.what());
        return Reply<model::MhExportResp>::NoBodyNoEndLine();  // no file either
    }
    model::MhExportResp resp;
    // The label used for the export and the log lines is getMtAnalysisCsv, with _en for English,
    // which differs from the route name get_mt_analysis.
    resp.fileId = base::ExportXlsx(d.downloads, d.log, start, label, book);
    return Reply<model::MhExportResp>::Ok(std::move(resp));
}

}  // namespace

void RegisterWorkingTimeRoutes(http::Router& router, const Deps& d) {
    using http::CallContext;
    using http::JsonOptions;
    using http::Lines;
    // One handler per language, each with its own copy of d. Only the start time is taken from the
    // call context, and it is handed on to the export.
    for (const Lang lang : {Lang::kZh, Lang::kEn}) {
        const std::string suffix = lang == Lang::kEn ? "_en" : "";
        router.Json<model::get_page_setting_req>(
            "get_mt_analysis" + suffix,
            [d, lang](const model::get_page_setting_req& req, const CallContext& ctx) {
                return GetMtAnalysisCsv(d, req, ctx.start, lang);
            },
            JsonOptions<model::get_page_setting_req>{Lines::kStdout, "getMtAnalysisCsv" + suffix, {}});
    }
}

}  // namespace vesk::analytics
