#pragma once
// Requests and answers of the records that maintenance staff keep: rated lives of battery codes
// (battery_life) and which battery belongs to which instrument (battery_base).
#include <cstdint>
#include <string>
#include <tuple>

#include "model/json.hpp"

namespace vesk::model {

/// The filter of the battery-to-instrument list; the rated-life list reads only b_code.
struct get_battery_base_req {
    std::string opuser;
    std::string opuser_uuid;
    std::string sid;
    std::string iid;
    std::string b_id;
    std::string b_code;
    static constexpr auto kJson = std::make_tuple(
        json::F("opuser", &get_battery_base_req::opuser), json::F("opuser_uuid", &get_battery_base_req::opuser_uuid),
        json::F("sid", &get_battery_base_req::sid), json::F("iid", &get_battery_base_req::iid),
        json::F("b_id", &get_battery_base_req::b_id), json::F("b_code", &get_battery_base_req::b_code));
};

/// Stores the rated life of one battery code, as typed.
struct add_battery_life_req {
    std::string opuser;
    std::string opuser_uuid;
    std::string b_code;
    std::string b_life;
    static constexpr auto kJson = std::make_tuple(
        json::F("opuser", &add_battery_life_req::opuser), json::F("opuser_uuid", &add_battery_life_req::opuser_uuid),
        json::F("b_code", &add_battery_life_req::b_code), json::F("b_life", &add_battery_life_req::b_life));
};

/// Removes one rated-life or battery-to-instrument row by its ID.
struct remove_battery_base_req {
    std::string opuser;
    std::string opuser_uuid;
    std::int64_t id = 0;
    static constexpr auto kJson = std::make_tuple(json::F("opuser", &remove_battery_base_req::opuser),
                                                  json::F("opuser_uuid", &remove_battery_base_req::opuser_uuid),
                                                  json::F("id", &remove_battery_base_req::id));
};

/// One row of battery_life.
struct Battery_life {
    std::int64_t id = 0;
    std::string b_code;
    std::string b_life;  ///< rated hours, as typed
    static constexpr auto kJson =
        std::make_tuple(json::F("id", &Battery_life::id), json::F("b_code", &Battery_life::b_code),
                        json::F("b_life", &Battery_life::b_life));
};

struct get_battery_life_resp {
    List<Battery_life> data;  ///< null when no row was read
    std::int64_t total = 0;   ///< the rows in data
    static constexpr auto kJson =
        std::make_tuple(json::F("data", &get_battery_life_resp::data), json::F("total", &get_battery_life_resp::total));
};

/// One row of battery_base: the battery (series number and code) and its instrument.
struct Battery_base {
    std::int64_t id = 0;
    std::string sid;   ///< instrument series number
    std::string iid;   ///< instrument id
    std::string b_id;  ///< battery series number
    std::string b_code;
    static constexpr auto kJson = std::make_tuple(
        json::F("id", &Battery_base::id), json::F("sid", &Battery_base::sid), json::F("iid", &Battery_base::iid),
        json::F("b_id", &Battery_base::b_id), json::F("b_code", &Battery_base::b_code));
};

struct get_battery_base_resp {
    List<Battery_base> data;  ///< null when no row was read
    std::int64_t total = 0;   ///< the rows in data
    static constexpr auto kJson =
        std::make_tuple(json::F("data", &get_battery_base_resp::data), json::F("total", &get_battery_base_resp::total));
};

/// Sets the instrument of a battery.
struct add_battery_base_req {
    std::string opuser;
    std::string opuser_uuid;
    std::string sid;
    std::string iid;
    std::string b_id;
    std::string b_code;
    static constexpr auto kJson = std::make_tuple(
        json::F("opuser", &add_battery_base_req::opuser), json::F("opuser_uuid", &add_battery_base_req::opuser_uuid),
        json::F("sid", &add_battery_base_req::sid), json::F("iid", &add_battery_base_req::iid),
        json::F("b_id", &add_battery_base_req::b_id), json::F("b_code", &add_battery_base_req::b_code));
};

}  // namespace vesk::model
