// The on-site personnel record report routes.
#include "fieldservice/srr_report_routes.hpp"

#include <utility>

#include "fieldservice/deps.hpp"
#include "fieldservice/srr_data.hpp"
#include "fieldservice/srr_report.hpp"
#include "http/router.hpp"
#include "pdf/report_env.hpp"

namespace vesk::fieldservice {

// Gathers the data first and draws last. The base information cannot fail, and the two lists may
// be missing, so a report is still drawn for an unknown well.
model::get_cmr_pdf_resp GetSrrPdf(const Deps& d, const model::get_cmr_pdf_req& req, base::Lang lang) {
    const bool zh = lang == base::Lang::kZh;
    SrrReportData data;
    data.opuser = req.opuser;
    data.ps = d.page_settings.Get(req.opuser);
    data.base = GetSrrBaseinfo(d.main, d.log, d.console, d.ip_region, req.wellname);
    if (zh) d.console.RouteLine("111111111: " + req.flag);
    // A null list leaves `data.states` empty, and the table is then drawn without rows.
    if (auto states = GetSrrStateInfo(d, req.opuser, req.wellname)) data.states = std::move(*states);
    if (zh) d.console.RouteLine("222222222");
    // Event names are put into words here, not while drawing, so `lang` must be the same one that
    // ExportSrrPdf gets below.
    if (auto events = GetSrrEventInfo(d, req.opuser, req.wellname, lang)) data.events = std::move(*events);
    if (zh) d.console.RouteLine("33333333333");
    const std::string name = ExportSrrPdf(d.report_env(), lang, data);
    if (zh) d.console.RouteLine("filename " + name);
    return pdf::ReportAnswer<model::get_cmr_pdf_resp>(name);
}

// Each handler captures `d` by value, so it does not depend on the caller's Deps object staying
// alive.
void RegisterSrrReportRoutes(http::Router& router, const Deps& d) {
    // The Chinese route announces the export on standard output before its begin line.
    http::JsonOptions<model::get_cmr_pdf_req> zh;
    zh.announce = "开始导出--------------";
    router.Json<model::get_cmr_pdf_req>(
        "get_srr_pdf", [d](const model::get_cmr_pdf_req& req) { return GetSrrPdf(d, req, base::Lang::kZh); },
        std::move(zh));
    router.Json<model::get_cmr_pdf_req>(
        "get_srr_pdf_en", [d](const model::get_cmr_pdf_req& req) { return GetSrrPdf(d, req, base::Lang::kEn); });
}

}  // namespace vesk::fieldservice
