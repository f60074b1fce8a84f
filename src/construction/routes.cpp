#include "construction/routes.hpp"

#include "construction/cmr.hpp"
#include "construction/current_depth.hpp"
#include "construction/daily.hpp"
#include "http/router.hpp"
#include "model/cmr.hpp"
#include "shared/services.hpp"

namespace vesk::construction {
namespace {

model::get_cmr_record_resp CmrRecord(core::Services& s, const model::get_cmr_record_req& req, core::Lang lang) {
    model::get_cmr_record_resp resp;
    auto lines = GetCmrRecordData(s, req.opuser, req.wellname, lang);
    if (!lines.empty()) resp.data = std::move(lines);
    return resp;
}

}  // namespace

void RegisterRecordRoutes(core::http::Router& router, core::Services& s) {
    router.Json<model::get_cmr_req>("get_cmr", [&s](const model::get_cmr_req& req) {
        return model::get_cmr_resp{GetCmrData(s, req.opuser, req.wellname, "get_cmr Query Error")};
    });
    router.Json<model::get_cmr_record_req>(
        "get_cmr_record", [&s](const model::get_cmr_record_req& req) { return CmrRecord(s, req, core::Lang::kZh); });
    router.Json<model::get_cmr_record_req>(
        "get_cmr_record_en", [&s](const model::get_cmr_record_req& req) { return CmrRecord(s, req, core::Lang::kEn); });
    router.Json<model::get_cmr_req>("get_well_cur_data", [&s](const model::get_cmr_req& req) {
        return GetWellCurData(s.main, s.log, req.wellname);
    });
}

}  // namespace vesk::construction
