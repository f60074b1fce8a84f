#pragma once
// Records of the login, logout and keep-alive routes, and the account row.
#include <cstdint>
#include <string>
#include <tuple>

#include "model/json.hpp"

namespace vesk::model {

/// LoginReq: the request of /veskora/login.
struct LoginReq {
    std::string username;
    std::string password;
    static constexpr auto kJson =
        std::make_tuple(json::F("username", &LoginReq::username), json::F("password", &LoginReq::password));
};

/// LoginResp: r 0 logged in, -1 refused, 1 already logged in, 2 account expired; `uuid` the
/// session token and `level` the role level on success; `did` 1 for the maintenance department.
struct LoginResp {
    std::int32_t r = 0;
    std::string uuid;
    std::int32_t level = 0;
    std::string url;
    std::int32_t did = 0;
    std::string err_text;
    static constexpr auto kJson = std::make_tuple(
        json::F("r", &LoginResp::r), json::F("uuid", &LoginResp::uuid), json::F("level", &LoginResp::level),
        json::F("url", &LoginResp::url), json::F("did", &LoginResp::did), json::F("err_text", &LoginResp::err_text));
};

/// RefreshUserReq: the keep-alive request of a session.
struct RefreshUserReq {
    std::string uuid;
    std::string username;
    static constexpr auto kJson =
        std::make_tuple(json::F("uuid", &RefreshUserReq::uuid), json::F("username", &RefreshUserReq::username));
};

/// LoginOutReq: the logout request; it changes no session.
struct LoginOutReq {
    std::string username;
    static constexpr auto kJson = std::make_tuple(json::F("username", &LoginOutReq::username));
};

/// GetUsersRespdata: one `userinfo` row (login, the user list, the battery writers).
struct GetUsersRespdata {
    std::int64_t userid = 0;
    std::string username;
    std::string password;  ///< as stored: a password hash (or a legacy clear text); never logged
    std::string userrole;
    std::string user_department;
    std::int64_t cnt = 0;
    std::string loginTime;
    static constexpr auto kJson = std::make_tuple(
        json::F("userid", &GetUsersRespdata::userid), json::F("username", &GetUsersRespdata::username),
        json::F("password", &GetUsersRespdata::password), json::F("userrole", &GetUsersRespdata::userrole),
        json::F("user_department", &GetUsersRespdata::user_department), json::F("cnt", &GetUsersRespdata::cnt),
        json::F("loginTime", &GetUsersRespdata::loginTime));
};

}  // namespace vesk::model
