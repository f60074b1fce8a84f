/*
 * Connects the report's record routes to the functions that build their replies. Each handler
 * passes the request's user or well name on, and the two daily record routes share CmrRecord,
 * differing only in language. The handlers copy Deps, but its log, lookup and page settings
 * members are references, so those objects must outlive the router.
 */
#include "construction/routes.hpp"

#include "construction/cmr.hpp"
#include "construction/current_depth.hpp"
#include "construction/daily.hpp"
#include "http/router.hpp"
#include "model/cmr.hpp"

namespace vesk::construction {
namespace {

model::get_cmr_record_resp CmrRecord(const Deps& d, const model::get_cmr_record_req& req, base::Lang lang) {
    model::get_cmr_record_resp resp;
    auto lines = GetCmrRecordData(d, req.opuser, req.wellname, lang);
    // An empty result leaves resp.data as the response type initialises it, instead of assigning
    // an empty list.
    if (!lines.empty()) resp.data = std::move(lines);
    return resp;
}

}  // namespace

void RegisterRecordRoutes(http::Router& router, const Deps& d) {
    router.Json<model::get_cmr_req>("get_cmr", [d](const model::get_cmr_req& req) {
        return model::get_cmr_resp{
            GetCmrData(d.main.pool, d.log, d.lookup, d.page_settings, req.opuser, req.wellname, "get_cmr Query Error")};
    });
    router.Json<model::get_cmr_record_req>(
        "get_cmr_record", [d](const model::get_cmr_record_req& req) { return CmrRecord(d, req, base::Lang::kZh); });
    router.Json<model::get_cmr_record_req>(
        "get_cmr_record_en", [d](const model::get_cmr_record_req& req) { return CmrRecord(d, req, base::Lang::kEn); });
    router.Json<model::get_cmr_req>("get_well_cur_data", [d](const model::get_cmr_req& req) {
        return GetWellCurData(d.main.pool, d.log, req.wellname);
    });
}

}  // namespace vesk::construction
