// The equipment asset and instrument status report routes.
#include <string>

#include "fieldservice/srr_data.hpp"
#include "instruments/assets.hpp"
#include "instruments/reports.hpp"
#include "instruments/routes.hpp"
#include "instruments/tool_warnings.hpp"
#include "model/cmr_report.hpp"
#include "reports/report_env.hpp"
#include "shared/services.hpp"

namespace vesk::instruments {
namespace {

using core::Lang;

InstrumentReportHead ReportHead(core::Services& s, const model::get_cmr_pdf_req& req) {
    InstrumentReportHead head;
    head.opuser = req.opuser;
    head.ps = s.page_settings.Get(req.opuser);
    head.base = fieldservice::GetSrrBaseinfo(s.main_db(), s.log, s.console, s.ip_region, req.wellname);
    return head;
}

model::get_cmr_pdf_resp Answer(const std::string& name) {
    model::get_cmr_pdf_resp resp;
    if (!name.empty()) resp.fileId = name + ".pdf";
    return resp;
}

model::get_cmr_pdf_resp GetDevManagePdf(core::Services& s, const model::get_cmr_pdf_req& req, Lang lang) {
    const InstrumentReportHead head = ReportHead(s, req);
    const auto data = GetDevManageInfo(s, req.opuser, req.wellname);
    return Answer(ExportDevManagePdf(reports::ServiceReportEnv(s), lang, head, data));
}

model::get_cmr_pdf_resp GetToolWarningPdf(core::Services& s, const model::get_cmr_pdf_req& req, Lang lang) {
    const InstrumentReportHead head = ReportHead(s, req);
    const auto warnings = lang == Lang::kEn ? GetToolWarningInfoEn(s, req.opuser, req.wellname)
                                            : GetToolWarningInfo(s, req.opuser, req.wellname);
    const auto lcm = GetToolLcmFromWell(s, req.opuser, req.wellname);
    if (lang == Lang::kZh) s.console.RouteLine("99 " + FormatLcmList(lcm));
    return Answer(ExportToolWarningPdf(reports::ServiceReportEnv(s), lang, head, warnings, lcm));
}

}  // namespace

void RegisterInstrumentReportRoutes(core::http::Router& router, core::Services& s) {
    router.Json<model::get_cmr_pdf_req>(
        "get_dev_manage_pdf", [&s](const model::get_cmr_pdf_req& req) { return GetDevManagePdf(s, req, Lang::kZh); });
    router.Json<model::get_cmr_pdf_req>("get_dev_manage_pdf_en", [&s](const model::get_cmr_pdf_req& req) {
        return GetDevManagePdf(s, req, Lang::kEn);
    });
    router.Json<model::get_cmr_pdf_req>("get_tool_warning_pdf", [&s](const model::get_cmr_pdf_req& req) {
        return GetToolWarningPdf(s, req, Lang::kZh);
    });
    router.Json<model::get_cmr_pdf_req>("get_tool_warning_pdf_en", [&s](const model::get_cmr_pdf_req& req) {
        return GetToolWarningPdf(s, req, Lang::kEn);
    });
}

}  // namespace vesk::instruments
