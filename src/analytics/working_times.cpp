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

using core::Lang;
using core::http::Reply;

constexpr const char* kWorkingTimes =
    "SELECT [series_num],[instrument_id],[work_time],[repair_cnt],[save_time],[total_worktime] "
    "FROM [mt_analysis_result] WHERE [if_available] !=1 ORDER BY [series_num], [ID]";

/// The cells of a row of kWorkingTimes, the save time as stored. Throws core::db::Error when a
/// column is NULL or unreadable.
std::vector<std::string> WorkingTimeFromRow(const core::db::Rows& rows) {
    std::vector<std::string> cells;
    cells.reserve(6);
    for (int col = 0; col < 6; ++col) cells.push_back(col == 4 ? rows.DateTime(col) : rows.Text(col));
    return cells;
}

Reply<model::MhExportResp> GetMtAnalysisCsv(const Deps& d, const model::get_page_setting_req& req, core::SysTime start,
                                            Lang lang) {
    const std::string label = lang == Lang::kEn ? "getMtAnalysisCsv_en" : "getMtAnalysisCsv";
    const auto ps = d.page_settings.Get(req.opuser);
    core::XlsxWriter book;
    book.AddRow(lang == Lang::kEn ? std::vector<std::string>{"Instrument Series No.", "Instrument Serial No.",
                                                             "Current accumulated working time", "Maintenance Times",
                                                             "Upload time", "Accumulated working time before delivery"}
                                  : std::vector<std::string>{"仪器系列号", "仪器编码", "当前累计工作时间", "故障次数",
                                                             "上传时间", "出厂累计工作时间"});
    try {
        auto rows = d.main.pool.Query(kWorkingTimes);
        const auto log_row = core::db::LogAndSkip(d.log, core::Log::Level::kError, label + " scan err:");
        for (auto& cells : core::db::ReadRows(rows, WorkingTimeFromRow, log_row)) {
            cells[4] = core::DoTimeByPs(d.lookup, cells[4], ps);
            book.AddRow(cells);
        }
    } catch (const core::db::Error& e) {
        d.log.Error(label + " query err:", e.what());
        return Reply<model::MhExportResp>::NoBodyNoEndLine();  // no file either
    }
    model::MhExportResp resp;
    resp.fileId = core::ExportXlsx(d.downloads, d.log, start, label, book);
    return Reply<model::MhExportResp>::Ok(std::move(resp));
}

}  // namespace

void RegisterWorkingTimeRoutes(core::http::Router& router, const Deps& d) {
    using core::http::CallContext;
    using core::http::JsonOptions;
    using core::http::Lines;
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
