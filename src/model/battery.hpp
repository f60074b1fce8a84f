#pragma once
#include <string>

namespace vesk::model {

/// One battery's usage as the battery lists show it; also the message of ch_battery_info, where
/// only b_id, b_code, uset and wellname are filled and the receiver ignores the content.
struct battery_info {
    std::string b_id;
    std::string b_code;
    float uset = 0;            ///< hours used
    float remaining_t = 0;     ///< hours left
    std::string remaining_t1;  ///< percent left
    std::string b_life;        ///< rated hours
    std::string wellname;
};

}  // namespace vesk::model
