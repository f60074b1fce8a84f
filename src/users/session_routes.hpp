#pragma once
#include "http/router.hpp"
#include "model/common.hpp"
#include "model/users.hpp"
#include "users/deps.hpp"

namespace vesk::users {

/// Login: checks the account and the password, opens or shares a session, counts the login. The
/// early refusals (an empty field, an expired account) record no end line. The password check
/// takes the hashing slots in the turn of `client`, the address of the client that asks.
http::Reply<model::LoginResp> Login(const Deps& d, const model::LoginReq& req, std::string_view client);

/// refreshUser: renews the session when the token is its own and it has not expired.
model::CommonResp RefreshUser(const shared::Sessions& sessions, const base::Clock& clock,
                              const model::RefreshUserReq& req);

/// Registers login, loginOut and refreshUser.
void RegisterSessionRoutes(http::Router& router, const Deps& d);

}  // namespace vesk::users
