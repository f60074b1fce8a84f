#pragma once
#include <cstdint>
#include <string>
#include <tuple>

#include "model/json.hpp"

namespace vesk::model {

/// One battery's usage as the battery lists show it (`wellname` stays empty there).
struct battery_info {
    std::string b_id;
    std::string b_code;
    float uset = 0;            ///< hours used
    float remaining_t = 0;     ///< hours left
    std::string remaining_t1;  ///< percent left
    std::string b_life;        ///< rated hours
    std::string wellname;
    static constexpr auto kJson =
        std::make_tuple(json::F("b_id", &battery_info::b_id), json::F("b_code", &battery_info::b_code),
                        json::F("uset", &battery_info::uset), json::F("remaining_t", &battery_info::remaining_t),
                        json::F("remaining_t1", &battery_info::remaining_t1), json::F("b_life", &battery_info::b_life),
                        json::F("wellname", &battery_info::wellname));
};

/// One battery run: the time one battery code spent in one well, as the run collector builds it
/// (and logs it) and the battery usage reports read it.
struct Well_battery_info {
    std::string b_id;       ///< battery series number; the collector leaves it empty
    std::string b_code;     ///< battery code
    std::string sid;        ///< instrument series number
    std::string iid;        ///< instrument id
    float uset = 0;         ///< hours of use
    std::string bt;         ///< start, "YYYY-MM-DD hh:mm:ss"
    std::string et;         ///< end; empty while the battery is still in
    std::int32_t flag = 0;  ///< stored as op_flag: 0 collector row, 1 user row
    std::string wellname;   ///< the well's name as users know it
    std::string Cloud_account;
    std::int64_t service_type = 0;
    float b_life = 0;  ///< rated hours by the well's tool combination; 0 when none was found
    static constexpr auto kJson = std::make_tuple(
        json::F("b_id", &Well_battery_info::b_id), json::F("b_code", &Well_battery_info::b_code),
        json::F("sid", &Well_battery_info::sid), json::F("iid", &Well_battery_info::iid),
        json::F("uset", &Well_battery_info::uset), json::F("bt", &Well_battery_info::bt),
        json::F("et", &Well_battery_info::et), json::F("flag", &Well_battery_info::flag),
        json::F("wellname", &Well_battery_info::wellname), json::F("Cloud_account", &Well_battery_info::Cloud_account),
        json::F("service_type", &Well_battery_info::service_type), json::F("b_life", &Well_battery_info::b_life));
};

}  // namespace vesk::model
