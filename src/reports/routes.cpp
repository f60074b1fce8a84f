/*
 * Binds four route names to the report readers, each handler taking its request's fields and
 * wrapping or returning the reader's result.
 */
#include "reports/routes.hpp"

#include "http/router.hpp"
#include "model/cmr.hpp"
#include "reports/cmr.hpp"
#include "reports/current_depth.hpp"
#include "reports/daily.hpp"
#include "shared/services.hpp"

namespace vesk::reports {
namespace {

// Serves both language routes, which differ only in lang. When there are no lines, data keeps the
// response's default instead of being assigned an empty list.
model::get_cmr_record_resp CmrRecord(core::Services& s, const model::get_cmr_record_req& req, core::Lang lang) {
    model::get_cmr_record_resp resp;
    auto lines = GetCmrRecordData(s, req.opuser, req.wellname, lang);
    if (!lines.empty()) resp.data = std::move(lines);
    return resp;
}

}  // namespace

// The handlers capture s by reference, so the services must outlive the router's use of them.
void RegisterReportRoutes(core::http::Router& router, core::Services& s) {
    router.Json<model::get_cmr_req>("get_cmr", [&s](const model::get_cmr_req& req) {
        return model::get_cmr_resp{GetCmrData(s, req.opuser, req.wellname, "get_cmr Query Error")};
    });
    router.Json<model::get_cmr_record_req>(
        "get_cmr_record", [&s](const model::get_cmr_record_req& req) { return CmrRecord(s, req, core::Lang::kZh); });
    router.Json<model::get_cmr_record_req>(
        "get_cmr_record_en", [&s](const model::get_cmr_record_req& req) { return CmrRecord(s, req, core::Lang::kEn); });
    // Shares the request type of get_cmr but uses only the well name, so opuser has no effect
    // here.
    router.Json<model::get_cmr_req>("get_well_cur_data",
                                    [&s](const model::get_cmr_req& req) { return GetWellCurData(s, req.wellname); });
}

}  // namespace vesk::reports
