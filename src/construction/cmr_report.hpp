#pragma once
// The construction management report of a well: one layout drawn twice, first by the dry run
// that only counts its pages, then by the exporter that writes the file with that count in
// every footer.
#include <string>
#include <string_view>

#include "construction/daily.hpp"
#include "model/cmr.hpp"
#include "model/settings.hpp"
#include "pdf/report_env.hpp"
#include "shared/lookup_tables.hpp"

namespace vesk::construction {

using CmrReportEnv = pdf::ReportEnv;

/// The data of one report.
struct CmrReportData {
    std::string opuser;          ///< the acting user, printed in the closing line
    model::page_setting_req ps;  ///< the acting user's display settings, read once per report
    model::Cmr cmr;              ///< the construction record, wellname already set to the requested name
    DailyLists daily;            ///< the three daily lists, newest first
};

/// get_cmr_pdf_page_cnt / get_cmr_pdf_page_cnt_en: draws the report into a throwaway document
/// and returns the number of pages it took; 0 when the font cannot be loaded.
int CountCmrReportPages(const CmrReportEnv& env, base::Lang lang, const CmrReportData& data);

/// export_pdf / export_pdf_en: draws the report with the dry run's page total in every footer,
/// prints the total on standard output and writes the file into the download folder. Returns
/// the file name's digits; empty when the font cannot be loaded or the file cannot be written
/// (the download folder unknown included).
std::string ExportCmrReport(const CmrReportEnv& env, base::Lang lang, const CmrReportData& data);

/// A 32-bit value written in its shortest form: the fewest significant digits that read back as
/// the same value, plain below 1e6 in magnitude (36.13, 100, 0), with a signed two-digit
/// exponent from there (1e+06, 1.234567e+06) and below 1e-4 (1e-05).
std::string FormatShortestF32(float v);

}  // namespace vesk::construction
