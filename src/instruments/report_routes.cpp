// The equipment asset and instrument status report routes.
#include <string>

#include "fieldservice/srr_data.hpp"
#include "instruments/assets.hpp"
#include "instruments/reports.hpp"
#include "instruments/routes.hpp"
#include "instruments/tool_warnings.hpp"
#include "model/cmr_report.hpp"

namespace vesk::instruments {
namespace {

using base::Lang;

// Gathers what both reports need besides their own data: the acting user, that user's display
// settings for the report time, and the well's base information, whose Wellname goes into the
// report number.
InstrumentReportHead ReportHead(const Deps& d, const model::get_cmr_pdf_req& req) {
    InstrumentReportHead head;
    head.opuser = req.opuser;
    head.ps = d.page_settings.Get(req.opuser);
    head.base = fieldservice::GetSrrBaseinfo(d.main, d.log, d.console, d.ip_region, req.wellname);
    return head;
}

// The name is the result of an export function, which is empty when the frame could not be opened.
model::get_cmr_pdf_resp Answer(const std::string& name) { return pdf::ReportAnswer<model::get_cmr_pdf_resp>(name); }

// The asset data is the same call for both languages; only the export step depends on `lang`.
model::get_cmr_pdf_resp GetDevManagePdf(const Deps& d, const model::get_cmr_pdf_req& req, Lang lang) {
    const InstrumentReportHead head = ReportHead(d, req);
    const auto data = GetDevManageInfo(d, req.opuser, req.wellname);
    return Answer(ExportDevManagePdf(d.report_env(), lang, head, data));
}

model::get_cmr_pdf_resp GetToolWarningPdf(const Deps& d, const model::get_cmr_pdf_req& req, Lang lang) {
    const InstrumentReportHead head = ReportHead(d, req);
    // Warning texts are printed as they come, so the language has to be chosen here, at the
    // source. The repair records have one source, and the export labels them in the report's
    // language.
    const auto warnings = lang == Lang::kEn ? GetToolWarningInfoEn(d, req.opuser, req.wellname)
                                            : GetToolWarningInfo(d, req.opuser, req.wellname);
    const auto lcm = GetToolLcmFromWell(d, req.opuser, req.wellname);
    // Only the Chinese route echoes the repair records to the console.
    if (lang == Lang::kZh) d.console.RouteLine("99 " + FormatLcmList(lcm));
    return Answer(ExportToolWarningPdf(d.report_env(), lang, head, warnings, lcm));
}

}  // namespace

// The handlers capture Deps by value, so they keep their own copy after this function returns.
// Each language has its own route name and differs only in the Lang passed on.
void RegisterInstrumentReportRoutes(http::Router& router, const Deps& d) {
    router.Json<model::get_cmr_pdf_req>(
        "get_dev_manage_pdf", [d](const model::get_cmr_pdf_req& req) { return GetDevManagePdf(d, req, Lang::kZh); });
    router.Json<model::get_cmr_pdf_req>(
        "get_dev_manage_pdf_en", [d](const model::get_cmr_pdf_req& req) { return GetDevManagePdf(d, req, Lang::kEn); });
    router.Json<model::get_cmr_pdf_req>("get_tool_warning_pdf", [d](const model::get_cmr_pdf_req& req) {
        return GetToolWarningPdf(d, req, Lang::kZh);
    });
    router.Json<model::get_cmr_pdf_req>("get_tool_warning_pdf_en", [d](const model::get_cmr_pdf_req& req) {
        return GetToolWarningPdf(d, req, Lang::kEn);
    });
}

}  // namespace vesk::instruments
