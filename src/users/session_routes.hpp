#pragma once
#include "model/common.hpp"
#include "model/users.hpp"

namespace vesk::core {
struct Services;
namespace http {
class Router;
}
}  // namespace vesk::core

namespace vesk::users {

/// What Login answers, and whether its end line is recorded (the two early refusals record none).
struct LoginOutcome {
    model::LoginResp resp;
    bool end_line = true;
};

/// Login: checks the account and the password, opens or shares a session, counts the login.
LoginOutcome Login(core::Services& s, const model::LoginReq& req);

/// refreshUser: renews the session when the token is its own and it has not expired.
model::CommonResp RefreshUser(core::Services& s, const model::RefreshUserReq& req);

/// Registers login, loginOut and refreshUser.
void RegisterSessionRoutes(core::http::Router& router, core::Services& s);

}  // namespace vesk::users
