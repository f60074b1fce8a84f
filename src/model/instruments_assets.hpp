#pragma once
// Records of a well's equipment asset register and of its instrument warnings.
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "model/json.hpp"

namespace vesk::model {

/// Dev_manage: one equipment asset record (an instrument on a well's equipment list).
struct Dev_manage {
    std::int64_t id = 0;  ///< the row's ID; update and remove address rows by it
    std::string wellname;
    std::string sid;  ///< series number
    std::string iid;  ///< instrument id
    std::string ver;
    std::string p_date;    ///< production date, in the user's date form when listed
    std::string cal_date;  ///< calibration date, in the user's date form when listed
    std::string total_wt;  ///< hours since production
    std::string cur_wt;    ///< current working hours
    std::string repair_cnt;
    std::string region;
    std::string location;
    std::string responsible;
    bool flag = false;  ///< the row was added by this system
    static constexpr auto kJson = std::make_tuple(
        json::F("id", &Dev_manage::id), json::F("wellname", &Dev_manage::wellname), json::F("sid", &Dev_manage::sid),
        json::F("iid", &Dev_manage::iid), json::F("ver", &Dev_manage::ver), json::F("p_date", &Dev_manage::p_date),
        json::F("cal_date", &Dev_manage::cal_date), json::F("total_wt", &Dev_manage::total_wt),
        json::F("cur_wt", &Dev_manage::cur_wt), json::F("repair_cnt", &Dev_manage::repair_cnt),
        json::F("region", &Dev_manage::region), json::F("location", &Dev_manage::location),
        json::F("responsible", &Dev_manage::responsible), json::F("flag", &Dev_manage::flag));
};

/// get_dev_manage_req: the asset list of one well.
struct get_dev_manage_req {
    std::string opuser;  ///< selects the display settings
    std::string opuser_uuid;
    std::string wellname;
    static constexpr auto kJson = std::make_tuple(json::F("opuser", &get_dev_manage_req::opuser),
                                                  json::F("opuser_uuid", &get_dev_manage_req::opuser_uuid),
                                                  json::F("wellname", &get_dev_manage_req::wellname));
};

/// add_dev_manage_req: one add, change or removal of an asset record.
struct add_dev_manage_req {
    std::string opuser;
    std::string opuser_uuid;  ///< the session token the writers check
    Dev_manage data;
    static constexpr auto kJson = std::make_tuple(json::F("opuser", &add_dev_manage_req::opuser),
                                                  json::F("opuser_uuid", &add_dev_manage_req::opuser_uuid),
                                                  json::F("data", &add_dev_manage_req::data));
};

/// get_dev_manage_resp: never null; [] when the well lists nothing.
struct get_dev_manage_resp {
    std::vector<Dev_manage> data;
    static constexpr auto kJson = std::make_tuple(json::F("data", &get_dev_manage_resp::data));
};

/// Tool_warning: one instrument warning of a well, in the user's date form and units.
struct Tool_warning {
    std::string Time;
    std::string Err_level;
    std::string Context;
    static constexpr auto kJson =
        std::make_tuple(json::F("time", &Tool_warning::Time), json::F("err_level", &Tool_warning::Err_level),
                        json::F("context", &Tool_warning::Context));
};

struct get_tool_warning_req {
    std::string OpUser;
    std::string OpUserUuid;
    std::string Wellname;
    static constexpr auto kJson = std::make_tuple(json::F("opuser", &get_tool_warning_req::OpUser),
                                                  json::F("opuser_uuid", &get_tool_warning_req::OpUserUuid),
                                                  json::F("wellname", &get_tool_warning_req::Wellname));
};

/// get_tool_warning_resp: never null; [] when the well has no warning.
struct get_tool_warning_resp {
    std::vector<Tool_warning> Data;
    static constexpr auto kJson = std::make_tuple(json::F("data", &get_tool_warning_resp::Data));
};

/// tool_data: one instrument of a well's maintenance-state results.
struct tool_data {
    std::string Series;
    std::string InstrumentID;
};

}  // namespace vesk::model
