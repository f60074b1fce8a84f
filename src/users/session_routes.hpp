#pragma once
#include "http/router.hpp"
#include "model/common.hpp"
#include "model/users.hpp"

namespace vesk::core {
struct Services;
namespace http {
class Router;
}
}  // namespace vesk::core

namespace vesk::users {

/// Login: checks the account and the password, opens or shares a session, counts the login. The
/// early refusals (an empty field, an expired account) record no end line.
core::http::Reply<model::LoginResp> Login(core::Services& s, const model::LoginReq& req);

/// refreshUser: renews the session when the token is its own and it has not expired.
model::CommonResp RefreshUser(core::Services& s, const model::RefreshUserReq& req);

/// Registers login, loginOut and refreshUser.
void RegisterSessionRoutes(core::http::Router& router, core::Services& s);

}  // namespace vesk::users
