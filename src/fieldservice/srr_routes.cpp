// The data of the on-site personnel record report: base information, state periods, pump events.
#include "fieldservice/routes.hpp"
#include "fieldservice/srr_data.hpp"
#include "http/router.hpp"
#include "model/srr.hpp"
#include "shared/services.hpp"

namespace vesk::fieldservice {

void RegisterSrrRoutes(core::http::Router& router, core::Services& s) {
    core::http::JsonOptions<model::get_srr_base_req> base;
    base.label = "get_srr_baseinfo";
    router.Json<model::get_srr_base_req>(
        "get_srr_base", [&s](const model::get_srr_base_req& req) { return GetSrrBaseinfo(s, req.wellname); }, base);
    router.Json<model::get_srr_state_req>("get_srr_state", [&s](const model::get_srr_state_req& req) {
        return model::get_srr_state_resp{GetSrrStateInfo(s, req.opuser, req.wellname)};
    });
    router.Json<model::get_srr_event_req>("get_srr_event", [&s](const model::get_srr_event_req& req) {
        return model::get_srr_event_resp{GetSrrEventInfo(s, req.opuser, req.wellname, core::Lang::kZh)};
    });
    router.Json<model::get_srr_event_req>("get_srr_event_en", [&s](const model::get_srr_event_req& req) {
        return model::get_srr_event_resp{GetSrrEventInfo(s, req.opuser, req.wellname, core::Lang::kEn)};
    });
}

}  // namespace vesk::fieldservice
