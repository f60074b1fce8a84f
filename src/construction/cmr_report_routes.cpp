/*
 * Serves the two report requests with one handler that differs only in the language bound to it.
 * The handler gathers the well's record, the user's display settings and the daily lists, has the
 * report written from them, and turns the returned digits into the answer.
 */
#include "construction/cmr_report_routes.hpp"

#include "construction/cmr.hpp"
#include "construction/cmr_report.hpp"
#include "construction/daily.hpp"
#include "http/router.hpp"
#include "shared/display.hpp"

namespace vesk::construction {

model::get_cmr_pdf_resp GetCmrPdf(const Deps& d, const model::get_cmr_pdf_req& req, base::Lang lang) {
    model::get_cmr_pdf_resp resp;
    CmrRead read = ReadCmr(d.main.pool, d.log, req.wellname, "get_cmr_pdf Query Error");
    if (read.failed) return resp;
    CmrReportData data;
    data.opuser = req.opuser;
    data.ps = d.page_settings.Get(req.opuser);
    data.cmr = std::move(read.record);
    // Must follow the move of the record, which would otherwise put the record's own name back
    // over the requested one.
    data.cmr.wellname = req.wellname;
    data.daily = GetCmrRecordDataEx(d.main.pool, d.wells, d.log, req.wellname);
    return pdf::ReportAnswer<model::get_cmr_pdf_resp>(ExportCmrReport(d.report, lang, data));
}

void RegisterCmrReportRoutes(http::Router& router, const Deps& d) {
    router.Json<model::get_cmr_pdf_req>(
        "get_cmr_pdf", [d](const model::get_cmr_pdf_req& req) { return GetCmrPdf(d, req, base::Lang::kZh); });
    router.Json<model::get_cmr_pdf_req>(
        "get_cmr_pdf_en", [d](const model::get_cmr_pdf_req& req) { return GetCmrPdf(d, req, base::Lang::kEn); });
}

}  // namespace vesk::construction
