#pragma once
// The on-site personnel record report of a well (report letter C): the well and upload lines, the
// crew's state periods as a table whose servicer column wraps, the uploading site's address and
// region, and the pump events. One layout drawn twice: first by the dry run that only counts its
// pages, then by the exporter that writes the file with that count in every footer.
#include <string>
#include <vector>

#include "model/settings.hpp"
#include "model/srr.hpp"
#include "pdf/report_env.hpp"
#include "shared/lookup_tables.hpp"

namespace vesk::fieldservice {

using SrrReportEnv = pdf::ReportEnv;

/// The data of one report, every text ready for display (times in the user's date form, event
/// names in the report's language).
struct SrrReportData {
    std::string opuser;                    ///< the acting user, printed as the print account
    model::page_setting_req ps;            ///< the acting user's display settings (the report time)
    model::get_srr_base_resp base;         ///< well, upload account, address and region
    std::vector<model::Srr_state> states;  ///< one table row each, in this order
    std::vector<model::Srr_event> events;  ///< one table row each, in this order
};

/// get_srr_pdf_page_cnt / get_srr_pdf_page_cnt_en: lays the report out on a document that is
/// never written and returns the number of pages it took; 0 (with the error logged) when the
/// font cannot be loaded.
int GetSrrPdfPageCnt(const SrrReportEnv& env, base::Lang lang, const SrrReportData& data);

/// export_srr_pdf / export_srr_pdf_en: counts the pages first and prints the total
/// ("现场人员记录报告： N", in both languages), then draws the report with that total in every
/// footer and writes it into the download folder. Returns the file name's digits; empty, with
/// the error logged and no file left, when the font cannot be loaded or the file cannot be
/// written completely.
std::string ExportSrrPdf(const SrrReportEnv& env, base::Lang lang, const SrrReportData& data);

}  // namespace vesk::fieldservice
