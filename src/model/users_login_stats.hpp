#pragma once
// Records of the login statistics.
#include <cstdint>
#include <string>
#include <tuple>

#include "model/json.hpp"

namespace vesk::model {

struct getUserLoginCntReq {
    std::string opuser;
    std::string opuser_uuid;
    std::string user;    ///< part of a user name; empty for all
    std::string b_time;  ///< exclusive lower bound, applied only together with e_time
    std::string e_time;  ///< exclusive upper bound, applied only together with b_time
    std::int32_t index = 0;
    std::int32_t count = 0;
    static constexpr auto kJson = std::make_tuple(
        json::F("opuser", &getUserLoginCntReq::opuser), json::F("opuser_uuid", &getUserLoginCntReq::opuser_uuid),
        json::F("user", &getUserLoginCntReq::user), json::F("b_time", &getUserLoginCntReq::b_time),
        json::F("e_time", &getUserLoginCntReq::e_time), json::F("index", &getUserLoginCntReq::index),
        json::F("count", &getUserLoginCntReq::count));
};

struct getUserLoginCntCsvReq {
    std::string opuser;
    std::string opuser_uuid;
    std::string user;
    std::string b_time;
    std::string e_time;
    static constexpr auto kJson = std::make_tuple(
        json::F("opuser", &getUserLoginCntCsvReq::opuser), json::F("opuser_uuid", &getUserLoginCntCsvReq::opuser_uuid),
        json::F("user", &getUserLoginCntCsvReq::user), json::F("b_time", &getUserLoginCntCsvReq::b_time),
        json::F("e_time", &getUserLoginCntCsvReq::e_time));
};

/// The logins of one user name.
struct getUserLoginCntRespD {
    std::string username;
    std::int64_t login_cnt = 0;
    std::string op_text;
    static constexpr auto kJson = std::make_tuple(json::F("username", &getUserLoginCntRespD::username),
                                                  json::F("login_cnt", &getUserLoginCntRespD::login_cnt),
                                                  json::F("op_text", &getUserLoginCntRespD::op_text));
};

struct getUserLoginCntResp {
    List<getUserLoginCntRespD> data;
    std::int64_t total = 0;  ///< the number of distinct user names counted
    static constexpr auto kJson =
        std::make_tuple(json::F("data", &getUserLoginCntResp::data), json::F("total", &getUserLoginCntResp::total));
};

struct getUserLoginCntCsvResp {
    std::string fileId;
    static constexpr auto kJson = std::make_tuple(json::F("fileId", &getUserLoginCntCsvResp::fileId));
};

}  // namespace vesk::model
