// The on-site personnel record report routes.
#include "fieldservice/srr_report_routes.hpp"

#include <utility>

#include "fieldservice/srr_data.hpp"
#include "fieldservice/srr_report.hpp"
#include "http/router.hpp"
#include "shared/report_env.hpp"
#include "shared/services.hpp"

namespace vesk::fieldservice {

model::get_cmr_pdf_resp GetSrrPdf(core::Services& s, const model::get_cmr_pdf_req& req, core::Lang lang) {
    const bool zh = lang == core::Lang::kZh;
    SrrReportData data;
    data.opuser = req.opuser;
    data.ps = s.page_settings.Get(req.opuser);
    data.base = GetSrrBaseinfo(s, req.wellname);
    if (zh) s.console.RouteLine("111111111: " + req.flag);
    if (auto states = GetSrrStateInfo(s, req.opuser, req.wellname)) data.states = std::move(*states);
    if (zh) s.console.RouteLine("222222222");
    if (auto events = GetSrrEventInfo(s, req.opuser, req.wellname, lang)) data.events = std::move(*events);
    if (zh) s.console.RouteLine("33333333333");
    const std::string name = ExportSrrPdf(core::ServiceReportEnv(s), lang, data);
    if (zh) s.console.RouteLine("filename " + name);
    return pdf::ReportAnswer<model::get_cmr_pdf_resp>(name);
}

void RegisterSrrReportRoutes(core::http::Router& router, core::Services& s) {
    // The Chinese route announces the export on standard output before its begin line.
    core::http::JsonOptions<model::get_cmr_pdf_req> zh;
    zh.announce = "开始导出--------------";
    router.Json<model::get_cmr_pdf_req>(
        "get_srr_pdf", [&s](const model::get_cmr_pdf_req& req) { return GetSrrPdf(s, req, core::Lang::kZh); },
        std::move(zh));
    router.Json<model::get_cmr_pdf_req>(
        "get_srr_pdf_en", [&s](const model::get_cmr_pdf_req& req) { return GetSrrPdf(s, req, core::Lang::kEn); });
}

}  // namespace vesk::fieldservice
