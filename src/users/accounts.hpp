#pragma once
// User accounts and the operation history: the visitor routes, the administrator's account list,
// changes and history, and the credential check for another client.
#include "http/router.hpp"
#include "model/accounts.hpp"
#include "model/common.hpp"

namespace vesk::core {
struct Services;
namespace http {
class Router;
}
}  // namespace vesk::core

namespace vesk::users {

/// registerUser: a visitor registers an account for itself (role "访客" whatever is sent).
/// An empty name or password answers -1 without an end line.
core::http::Reply<model::CommonResp> RegisterUser(core::Services& s, const model::PostUserReq& req);
/// addUserByVesk: another client creates a visitor account; empty name or password answers -1.
model::addUserByVeskResp AddUserByVesk(core::Services& s, const model::PostUserReq& req);
/// postUser, after its session check: 1 add, 2 change, 3 remove an account, with a history row.
model::PostUserResp PostUser(core::Services& s, const model::PostUserReq& req);
/// userAuth: 0 when the name and password are accepted, else -1. Records no login.
model::addUserByVeskResp UserAuth(core::Services& s, const model::PostUserReq& req);
/// getUsers, after its session check: one page of the accounts with their login counts. The
/// password is never answered.
model::GetUsersResp GetUsers(core::Services& s, const model::getUsersReq& req);
/// getUserOpHistory, after its session check: one page of the history, newest first.
model::getUserOpHistoryResp GetUserOpHistory(core::Services& s, const model::getUserOpHistoryReq& req);

/// getUsers and postUser (adjacent in the route table).
void RegisterAccountAdminRoutes(core::http::Router& router, core::Services& s);
/// getuh.
void RegisterOpHistoryRoute(core::http::Router& router, core::Services& s);
/// veskAddUser and registerUser.
void RegisterVisitorAccountRoutes(core::http::Router& router, core::Services& s);
/// veskUserAuth.
void RegisterUserAuthRoute(core::http::Router& router, core::Services& s);

}  // namespace vesk::users
