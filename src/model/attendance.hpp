#pragma once
// The well-site attendance records of the service crews: the filtered list and its CSV export.
#include <cstdint>
#include <string>
#include <tuple>

#include "model/json.hpp"

namespace vesk::model {

/// Request of get_up_off_well_info and get_up_off_well_csv (the export reads no page).
struct get_up_off_well_info_req {
    std::string opuser;       ///< the acting user, whose display settings format the times
    std::string opuser_uuid;  ///< not read
    std::int32_t index = 0;   ///< page number from 1
    std::int32_t count = 0;   ///< page size
    std::string wellname;     ///< when not empty: wells whose name contains it
    std::string user;         ///< when not empty: crew members whose name contains it
    bool if_es = false;       ///< only engineering-service records (service type 1)
    static constexpr auto kJson = std::make_tuple(
        json::F("opuser", &get_up_off_well_info_req::opuser),
        json::F("opuser_uuid", &get_up_off_well_info_req::opuser_uuid),
        json::F("index", &get_up_off_well_info_req::index), json::F("count", &get_up_off_well_info_req::count),
        json::F("wellname", &get_up_off_well_info_req::wellname), json::F("user", &get_up_off_well_info_req::user),
        json::F("if_es", &get_up_off_well_info_req::if_es));
};

/// One attendance record; times in the acting user's date form.
struct Up_off_well {
    std::string wellname;
    std::string service_type;   ///< label of the service type, empty for an unknown one
    std::string user;           ///< the crew member
    std::string up_well_time;   ///< arrival at the well site
    std::string entry_time;     ///< instrument into the hole
    std::string out_time;       ///< instrument out of the hole
    std::string off_well_time;  ///< departure from the well site
    std::string op_type;        ///< label of the operation code, empty for an unknown one
    static constexpr auto kJson = std::make_tuple(
        json::F("wellname", &Up_off_well::wellname), json::F("service_type", &Up_off_well::service_type),
        json::F("user", &Up_off_well::user), json::F("up_well_time", &Up_off_well::up_well_time),
        json::F("entry_time", &Up_off_well::entry_time), json::F("out_time", &Up_off_well::out_time),
        json::F("off_well_time", &Up_off_well::off_well_time), json::F("op_type", &Up_off_well::op_type));
};

struct get_up_off_well_info_resp {
    List<Up_off_well> data;  ///< null when the page holds none
    std::int64_t total = 0;  ///< every matching record
    static constexpr auto kJson = std::make_tuple(json::F("data", &get_up_off_well_info_resp::data),
                                                  json::F("total", &get_up_off_well_info_resp::total));
};

/// Answer of get_up_off_well_csv: the export file's name, empty when it could not be written.
struct get_csv_resp {
    std::string fileId;
    static constexpr auto kJson = std::make_tuple(json::F("fileId", &get_csv_resp::fileId));
};

}  // namespace vesk::model
