#pragma once
// Records of the account routes and the operation history.
#include <cstdint>
#include <string>
#include <tuple>

#include "model/json.hpp"
#include "model/users.hpp"

namespace vesk::model {

/// PostUserReq: the body of registerUser, veskAddUser, postUser and veskUserAuth.
struct PostUserReq {
    std::string opuser;       ///< postUser: the acting user, also named in the history row
    std::string opuser_uuid;  ///< postUser: its session token
    std::int32_t id = 0;      ///< postUser: the ID of the account to change or remove
    std::string username;
    std::string password;
    std::string role;  ///< postUser only; the visitor routes store "访客"
    std::string department;
    std::int32_t oper_type = 0;  ///< postUser: 1 add, 2 change, 3 remove
    static constexpr auto kJson =
        std::make_tuple(json::F("opuser", &PostUserReq::opuser), json::F("opuser_uuid", &PostUserReq::opuser_uuid),
                        json::F("id", &PostUserReq::id), json::F("username", &PostUserReq::username),
                        json::F("password", &PostUserReq::password), json::F("role", &PostUserReq::role),
                        json::F("department", &PostUserReq::department), json::F("oper_type", &PostUserReq::oper_type));
};

/// PostUserResp: 0 written, 1 the name is taken, -1 refused or failed.
struct PostUserResp {
    std::int32_t r = -1;
    static constexpr auto kJson = std::make_tuple(json::F("r", &PostUserResp::r));
};

/// addUserByVeskResp: the answer of the routes for another client program.
struct addUserByVeskResp {
    std::int32_t ret = -1;
    static constexpr auto kJson = std::make_tuple(json::F("ret", &addUserByVeskResp::ret));
};

/// getUsersReq: one page of the accounts whose login name contains `id`.
struct getUsersReq {
    std::string opuser;
    std::string opuser_uuid;
    std::string id;  ///< part of a login name; empty for all accounts
    std::int32_t index = 0;
    std::int32_t count = 0;
    static constexpr auto kJson = std::make_tuple(
        json::F("opuser", &getUsersReq::opuser), json::F("opuser_uuid", &getUsersReq::opuser_uuid),
        json::F("id", &getUsersReq::id), json::F("index", &getUsersReq::index), json::F("count", &getUsersReq::count));
};

struct GetUsersResp {
    List<GetUsersRespdata> data;
    std::int64_t total = 0;
    static constexpr auto kJson =
        std::make_tuple(json::F("data", &GetUsersResp::data), json::F("total", &GetUsersResp::total));
};

/// getUserOpHistoryReq: one page of the operation history, newest first.
struct getUserOpHistoryReq {
    std::string opuser;
    std::string opuser_uuid;
    std::string user;    ///< part of the acting user's name; empty for all
    std::string b_time;  ///< exclusive lower bound; switches the time window on
    std::string e_time;  ///< exclusive upper bound
    std::int32_t index = 0;
    std::int32_t count = 0;
    static constexpr auto kJson = std::make_tuple(
        json::F("opuser", &getUserOpHistoryReq::opuser), json::F("opuser_uuid", &getUserOpHistoryReq::opuser_uuid),
        json::F("user", &getUserOpHistoryReq::user), json::F("b_time", &getUserOpHistoryReq::b_time),
        json::F("e_time", &getUserOpHistoryReq::e_time), json::F("index", &getUserOpHistoryReq::index),
        json::F("count", &getUserOpHistoryReq::count));
};

struct getUserOpHistoryRespData {
    std::string username;
    std::string time;
    std::string op_text;
    static constexpr auto kJson = std::make_tuple(json::F("username", &getUserOpHistoryRespData::username),
                                                  json::F("time", &getUserOpHistoryRespData::time),
                                                  json::F("op_text", &getUserOpHistoryRespData::op_text));
};

struct getUserOpHistoryResp {
    List<getUserOpHistoryRespData> data;
    std::int64_t total = 0;
    static constexpr auto kJson =
        std::make_tuple(json::F("data", &getUserOpHistoryResp::data), json::F("total", &getUserOpHistoryResp::total));
};

}  // namespace vesk::model
