#pragma once
// The paragraph-form reports of a well's instruments: the equipment asset report (letter D, one
// wrapped paragraph per instrument) and the instrument status report (letter B, the warnings and
// then the repair records). Their page total is estimated from the measured paragraph heights
// before drawing; a page break carries the overshoot onto the next page, so the estimate equals
// the pages drawn.
#include <string>
#include <vector>

#include "model/instruments_assets.hpp"
#include "model/instruments_lcm.hpp"
#include "model/settings.hpp"
#include "model/srr.hpp"
#include "pdf/report_env.hpp"
#include "shared/lookup_tables.hpp"

namespace vesk::instruments {

using InstrumentReportEnv = pdf::ReportEnv;

/// Who prints the report and for which well.
struct InstrumentReportHead {
    std::string opuser;             ///< the acting user, printed as the print account
    model::page_setting_req ps;     ///< the acting user's display settings (the report time)
    model::get_srr_base_resp base;  ///< the well name (report number) and the upload account
};

/// export_dev_manage_pdf / export_dev_manage_pdf_en: one paragraph per instrument with a rule
/// below it, then the instrument count and the accounts. Returns the file name's digits; empty,
/// with the error logged and no file left, when the font cannot be loaded or the file cannot be
/// written completely.
std::string ExportDevManagePdf(const InstrumentReportEnv& env, base::Lang lang, const InstrumentReportHead& head,
                               const std::vector<model::Dev_manage>& data);

/// export_tool_warning_pdf / export_tool_warning_pdf_en: the warnings, a rule, the repair records,
/// and the close block. Returns as ExportDevManagePdf.
std::string ExportToolWarningPdf(const InstrumentReportEnv& env, base::Lang lang, const InstrumentReportHead& head,
                                 const std::vector<model::Tool_warning>& warnings,
                                 const std::vector<model::GetLcmRespData>& lcm);

/// The repair records as the status route prints them: "[{a b ...} {...}]", each record's
/// members in declaration order separated by blanks, the flag as true or false.
std::string FormatLcmList(const std::vector<model::GetLcmRespData>& lcm);

}  // namespace vesk::instruments
