// The data of the on-site personnel record report: base information, state periods, pump events.
#include "fieldservice/deps.hpp"
#include "fieldservice/routes.hpp"
#include "fieldservice/srr_data.hpp"
#include "http/router.hpp"
#include "model/srr.hpp"

namespace vesk::fieldservice {

// The handlers pass the readers' results on unchanged.
void RegisterSrrRoutes(http::Router& router, const Deps& d) {
    http::JsonOptions<model::get_srr_base_req> base;
    base.label = "get_srr_baseinfo";
    router.Json<model::get_srr_base_req>(
        "get_srr_base",
        [d](const model::get_srr_base_req& req) {
            // Takes no user, because the base information holds no times that would need the
            // user's date form.
            return GetSrrBaseinfo(d.main, d.log, d.console, d.ip_region, req.wellname);
        },
        base);
    router.Json<model::get_srr_state_req>("get_srr_state", [d](const model::get_srr_state_req& req) {
        // A null list goes into the answer as it is, so an unknown well and a failed read look the
        // same to the client.
        return model::get_srr_state_resp{GetSrrStateInfo(d, req.opuser, req.wellname)};
    });
    router.Json<model::get_srr_event_req>("get_srr_event", [d](const model::get_srr_event_req& req) {
        // The language picks both the event names and the log texts.
        return model::get_srr_event_resp{GetSrrEventInfo(d, req.opuser, req.wellname, base::Lang::kZh)};
    });
    router.Json<model::get_srr_event_req>("get_srr_event_en", [d](const model::get_srr_event_req& req) {
        return model::get_srr_event_resp{GetSrrEventInfo(d, req.opuser, req.wellname, base::Lang::kEn)};
    });
}

}  // namespace vesk::fieldservice
