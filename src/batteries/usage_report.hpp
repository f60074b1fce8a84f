#pragma once
// The battery usage report (report letter E): one table row per battery run on landscape pages,
// in Chinese or English, for a list of runs or for the runs of one well. One layout drawn twice:
// first by the dry run that only counts its pages, then by the exporter that writes the file
// with that count in every footer.
#include <optional>
#include <string>
#include <vector>

#include "model/battery.hpp"
#include "model/settings.hpp"
#include "pdf/report_env.hpp"
#include "shared/lookup_tables.hpp"

namespace vesk::batteries {

using UsageReportEnv = pdf::ReportEnv;

/// The data of one report.
struct UsageReportData {
    std::string opuser;                          ///< the acting user, printed as the print account
    model::page_setting_req ps;                  ///< the acting user's display settings
    std::vector<model::Well_battery_info> runs;  ///< one table row each, in this order
    /// The one-well report: the well name as requested, shown in the report number. nullopt
    /// for the list report.
    std::optional<std::string> wellname;
};

/// get_nb_pdf_pagecnt / get_nb_pdf_pagecnt_en: lays the list report of these runs out on a
/// document that is never written and returns the number of pages; 0 (with the error logged)
/// when the font cannot be loaded. The one-well report takes the same pages.
int CountUsageReportPages(const UsageReportEnv& env, base::Lang lang, const UsageReportData& data);

/// export_nb_pdf / export_nb_pdf_en and, with a well name, export_well_nb_pdf /
/// export_well_nb_pdf_en: prints the page total ("电池使用报告总页码： N"), draws the report
/// with it and writes the file into the download folder. Returns the file name's digits; empty,
/// with the error logged and no file left, when the font cannot be loaded or the file cannot be
/// written completely.
std::string ExportUsageReport(const UsageReportEnv& env, base::Lang lang, const UsageReportData& data);

}  // namespace vesk::batteries
