#pragma once
// The data of the on-site personnel record report: a well's base information, the crew's state
// periods and the pump events, with the requests and answers of the routes that serve them.
#include <string>
#include <tuple>

#include "model/json.hpp"

namespace vesk::model {

/// Request of get_srr_base.
struct get_srr_base_req {
    std::string opuser;       ///< the acting user
    std::string opuser_uuid;  ///< not read
    std::string wellname;     ///< the well as users name it
    static constexpr auto kJson = std::make_tuple(json::F("opuser", &get_srr_base_req::opuser),
                                                  json::F("opuser_uuid", &get_srr_base_req::opuser_uuid),
                                                  json::F("wellname", &get_srr_base_req::wellname));
};

/// Request of get_srr_state.
struct get_srr_state_req {
    std::string opuser;       ///< the acting user, whose display settings format the times
    std::string opuser_uuid;  ///< not read
    std::string wellname;     ///< the well as users name it
    static constexpr auto kJson = std::make_tuple(json::F("opuser", &get_srr_state_req::opuser),
                                                  json::F("opuser_uuid", &get_srr_state_req::opuser_uuid),
                                                  json::F("wellname", &get_srr_state_req::wellname));
};

/// Request of get_srr_event and get_srr_event_en.
struct get_srr_event_req {
    std::string opuser;       ///< the acting user, whose display settings format the times
    std::string opuser_uuid;  ///< not read
    std::string wellname;     ///< the well as users name it
    static constexpr auto kJson = std::make_tuple(json::F("opuser", &get_srr_event_req::opuser),
                                                  json::F("opuser_uuid", &get_srr_event_req::opuser_uuid),
                                                  json::F("wellname", &get_srr_event_req::wellname));
};

/// The base information of a well; members it could not fill stay empty.
struct get_srr_base_resp {
    std::string Wellname;    ///< the requested name, unchanged
    std::string Uploadname;  ///< the upload account (ClOUDACCOUNT)
    std::string Ip;          ///< the uploading site as stored (IPADDR), host:port
    std::string Location;    ///< the region of the host, empty when none was found
    static constexpr auto kJson = std::make_tuple(
        json::F("wellname", &get_srr_base_resp::Wellname), json::F("upload_name", &get_srr_base_resp::Uploadname),
        json::F("ip", &get_srr_base_resp::Ip), json::F("location", &get_srr_base_resp::Location));
};

/// One state period of the service crew.
struct Srr_state {
    std::string bt;             ///< first record time of the period, in the user's date form
    std::string et;             ///< last record time of the period
    std::string servicer;       ///< the crew member who filled in the records
    std::string state;          ///< the work state filled in
    std::string drilling_time;  ///< the run number filled in ("0" answered empty)
    static constexpr auto kJson = std::make_tuple(
        json::F("bt", &Srr_state::bt), json::F("et", &Srr_state::et), json::F("servicer", &Srr_state::servicer),
        json::F("state", &Srr_state::state), json::F("drilling_time", &Srr_state::drilling_time));
};

struct get_srr_state_resp {
    List<Srr_state> data;  ///< null when there is none
    static constexpr auto kJson = std::make_tuple(json::F("data", &get_srr_state_resp::data));
};

/// One pump event.
struct Srr_event {
    std::string bt;     ///< the time of the event, in the user's date form
    std::string et;     ///< the time of the next newer event; empty for the newest
    std::string ename;  ///< the event's name
    static constexpr auto kJson = std::make_tuple(json::F("bt", &Srr_event::bt), json::F("et", &Srr_event::et),
                                                  json::F("ename", &Srr_event::ename));
};

struct get_srr_event_resp {
    List<Srr_event> data;  ///< null when there is none
    static constexpr auto kJson = std::make_tuple(json::F("data", &get_srr_event_resp::data));
};

}  // namespace vesk::model
