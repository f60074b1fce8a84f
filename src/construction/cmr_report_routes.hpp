#pragma once
#include "base/lang.hpp"
#include "construction/deps.hpp"
#include "model/cmr_report.hpp"

namespace vesk::http {
class Router;
}

namespace vesk::construction {

/// get_cmr_pdf / get_cmr_pdf_en: reads the well's construction record and daily lists and
/// writes its construction management report into the download folder. The answer names the
/// file; it is empty when the record query fails or no file could be written.
model::get_cmr_pdf_resp GetCmrPdf(const Deps& d, const model::get_cmr_pdf_req& req, base::Lang lang);

/// The two report routes, Chinese and English.
void RegisterCmrReportRoutes(http::Router& router, const Deps& d);

}  // namespace vesk::construction
