#pragma once
// Requests and answers of the battery runs (analysis_battery_well), the per-battery totals
// (analysis_battery), the replacement advice and the battery usage CSV exports.
#include <cstdint>
#include <string>
#include <tuple>

#include "model/battery.hpp"
#include "model/json.hpp"

namespace vesk::model {

/// A run that a user adds.
struct add_nb_his_req {
    std::string opuser;
    std::string opuser_uuid;
    std::string wellname;
    std::string sid;  ///< instrument series number
    std::string iid;  ///< instrument id
    std::string b_id;
    std::string b_code;
    float uset = 0;  ///< hours of use
    std::int32_t action = 0;
    std::string bt;
    std::string et;
    static constexpr auto kJson = std::make_tuple(
        json::F("opuser", &add_nb_his_req::opuser), json::F("opuser_uuid", &add_nb_his_req::opuser_uuid),
        json::F("wellname", &add_nb_his_req::wellname), json::F("sid", &add_nb_his_req::sid),
        json::F("iid", &add_nb_his_req::iid), json::F("b_id", &add_nb_his_req::b_id),
        json::F("b_code", &add_nb_his_req::b_code), json::F("uset", &add_nb_his_req::uset),
        json::F("action", &add_nb_his_req::action), json::F("bt", &add_nb_his_req::bt),
        json::F("et", &add_nb_his_req::et));
};

/// A run that a user changes: the row whose ID is `id`.
struct update_nb_his_req {
    std::string opuser;
    std::string opuser_uuid;
    std::int64_t id = 0;
    std::string wellname;
    std::string sid;
    std::string iid;
    std::string b_id;
    std::string b_code;
    float uset = 0;
    std::int32_t action = 0;
    std::string bt;
    std::string et;
    static constexpr auto kJson = std::make_tuple(
        json::F("opuser", &update_nb_his_req::opuser), json::F("opuser_uuid", &update_nb_his_req::opuser_uuid),
        json::F("id", &update_nb_his_req::id), json::F("wellname", &update_nb_his_req::wellname),
        json::F("sid", &update_nb_his_req::sid), json::F("iid", &update_nb_his_req::iid),
        json::F("b_id", &update_nb_his_req::b_id), json::F("b_code", &update_nb_his_req::b_code),
        json::F("uset", &update_nb_his_req::uset), json::F("action", &update_nb_his_req::action),
        json::F("bt", &update_nb_his_req::bt), json::F("et", &update_nb_his_req::et));
};

/// A run that a user removes.
struct remove_nb_his_req {
    std::string opuser;
    std::string opuser_uuid;
    std::int64_t id = 0;
    std::string b_id;
    std::string b_code;
    std::string wellname;
    static constexpr auto kJson = std::make_tuple(
        json::F("opuser", &remove_nb_his_req::opuser), json::F("opuser_uuid", &remove_nb_his_req::opuser_uuid),
        json::F("id", &remove_nb_his_req::id), json::F("b_id", &remove_nb_his_req::b_id),
        json::F("b_code", &remove_nb_his_req::b_code), json::F("wellname", &remove_nb_his_req::wellname));
};

/// The runs of one battery code.
struct get_nb_his_req {
    std::string opuser;
    std::string opuser_uuid;
    std::string b_id;
    std::string b_code;
    static constexpr auto kJson = std::make_tuple(
        json::F("opuser", &get_nb_his_req::opuser), json::F("opuser_uuid", &get_nb_his_req::opuser_uuid),
        json::F("b_id", &get_nb_his_req::b_id), json::F("b_code", &get_nb_his_req::b_code));
};

/// A page of the runs of all wells; also the request of the replacement advice (which ignores
/// `index` and `count`).
struct get_nb_his_ex_req {
    std::string opuser;
    std::string opuser_uuid;
    std::int32_t index = 0;
    std::int32_t count = 0;
    std::string wellname;
    bool checked = false;  ///< only runs of engineering-service wells (service type 1)
    static constexpr auto kJson = std::make_tuple(
        json::F("opuser", &get_nb_his_ex_req::opuser), json::F("opuser_uuid", &get_nb_his_ex_req::opuser_uuid),
        json::F("index", &get_nb_his_ex_req::index), json::F("count", &get_nb_his_ex_req::count),
        json::F("wellname", &get_nb_his_ex_req::wellname), json::F("checked", &get_nb_his_ex_req::checked));
};

/// One run as the lists show it; the replacement advice fills only b_code, uset and action.
struct battery_his_info {
    std::int64_t id = 0;
    std::string wellname;
    std::string sid;
    std::string iid;
    std::string b_id;
    std::string b_code;
    float uset = 0;      ///< hours
    std::string action;  ///< the replacement advice, or empty
    std::string bt;
    std::string et;
    std::int32_t flag = 0;  ///< op_flag: 1 a user row, 0 a collector row
    static constexpr auto kJson =
        std::make_tuple(json::F("id", &battery_his_info::id), json::F("wellname", &battery_his_info::wellname),
                        json::F("sid", &battery_his_info::sid), json::F("iid", &battery_his_info::iid),
                        json::F("b_id", &battery_his_info::b_id), json::F("b_code", &battery_his_info::b_code),
                        json::F("uset", &battery_his_info::uset), json::F("action", &battery_his_info::action),
                        json::F("bt", &battery_his_info::bt), json::F("et", &battery_his_info::et),
                        json::F("flag", &battery_his_info::flag));
};

struct get_nb_his_resp {
    List<battery_his_info> data;
    std::int64_t total = 0;
    static constexpr auto kJson =
        std::make_tuple(json::F("data", &get_nb_his_resp::data), json::F("total", &get_nb_his_resp::total));
};

/// A page of the per-battery totals, filtered by parts of the series number and of the code.
struct get_nb_req {
    std::string opuser;
    std::string opuser_uuid;
    std::int32_t index = 0;
    std::int32_t count = 0;
    std::string series_id;
    std::string num;
    static constexpr auto kJson =
        std::make_tuple(json::F("opuser", &get_nb_req::opuser), json::F("opuser_uuid", &get_nb_req::opuser_uuid),
                        json::F("index", &get_nb_req::index), json::F("count", &get_nb_req::count),
                        json::F("series_id", &get_nb_req::series_id), json::F("num", &get_nb_req::num));
};

struct get_nb_resp {
    List<battery_info> data;
    std::int64_t total = 0;
    static constexpr auto kJson =
        std::make_tuple(json::F("data", &get_nb_resp::data), json::F("total", &get_nb_resp::total));
};

/// The request of the battery usage CSV exports: decoded, not used.
struct get_nb_csv_req {
    std::string opuser;
    std::string opuser_uuid;
    static constexpr auto kJson = std::make_tuple(json::F("opuser", &get_nb_csv_req::opuser),
                                                  json::F("opuser_uuid", &get_nb_csv_req::opuser_uuid));
};

struct get_nb_csv_resp {
    std::string fileId;  ///< "<n>.csv", or empty when no file was written
    static constexpr auto kJson = std::make_tuple(json::F("fileId", &get_nb_csv_resp::fileId));
};

/// The request of the four battery usage PDF reports.
struct get_nbpdf_req {
    std::string opuser;
    std::string opuser_uuid;  ///< not read
    std::string wellname;
    std::string bcode;
    static constexpr auto kJson =
        std::make_tuple(json::F("opuser", &get_nbpdf_req::opuser), json::F("opuser_uuid", &get_nbpdf_req::opuser_uuid),
                        json::F("wellname", &get_nbpdf_req::wellname), json::F("bcode", &get_nbpdf_req::bcode));
};

struct get_nbpdf_resp {
    std::string fileId;  ///< "<n>.pdf", or empty when no report was written
    static constexpr auto kJson = std::make_tuple(json::F("fileId", &get_nbpdf_resp::fileId));
};

}  // namespace vesk::model
