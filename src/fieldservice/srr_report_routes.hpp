#pragma once
#include "model/cmr_report.hpp"
#include "shared/lookup_tables.hpp"

namespace vesk::http {
class Router;
}

namespace vesk::fieldservice {

struct Deps;

/// get_srr_pdf / get_srr_pdf_en: reads the well's base information, state periods and pump
/// events and writes its on-site personnel record report into the download folder. The answer
/// names the file; it is empty when no file could be written (font missing, write failed).
/// The Chinese route prints its progress lines on standard output.
model::get_cmr_pdf_resp GetSrrPdf(const Deps& d, const model::get_cmr_pdf_req& req, base::Lang lang);

/// The two report routes, Chinese and English.
void RegisterSrrReportRoutes(http::Router& router, const Deps& d);

}  // namespace vesk::fieldservice
