#include "construction/cmr_report_routes.hpp"

#include "construction/cmr.hpp"
#include "construction/cmr_report.hpp"
#include "construction/daily.hpp"
#include "http/router.hpp"
#include "shared/report_env.hpp"
#include "shared/services.hpp"

namespace vesk::construction {

model::get_cmr_pdf_resp GetCmrPdf(core::Services &s, const model::get_cmr_pdf_req &req, core::Lang lang) {
    model::get_cmr_pdf_resp resp;
    CmrRead read = ReadCmr(s.main, s.log, req.wellname, "get_cmr_pdf Query Error");
    if (read.failed) return resp;
    CmrReportData data;
    data.opuser = req.opuser;
    data.ps = s.page_settings.Get(req.opuser);
    data.cmr = std::move(read.record);
    data.cmr.wellname = req.wellname;
    data.daily = GetCmrRecordDataEx(s.main, s.wells, s.log, req.wellname);
    return pdf::ReportAnswer<model::get_cmr_pdf_resp>(ExportCmrReport(core::ServiceReportEnv(s), lang, data));
}

void RegisterCmrReportRoutes(core::http::Router &router, core::Services &s) {
    router.Json<model::get_cmr_pdf_req>(
        "get_cmr_pdf", [&s](const model::get_cmr_pdf_req &req) { return GetCmrPdf(s, req, core::Lang::kZh); });
    router.Json<model::get_cmr_pdf_req>(
        "get_cmr_pdf_en", [&s](const model::get_cmr_pdf_req &req) { return GetCmrPdf(s, req, core::Lang::kEn); });
}

}  // namespace vesk::construction
