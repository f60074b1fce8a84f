#pragma once
// User accounts and the operation history: the visitor routes, the administrator's account list,
// changes and history, and the credential check for another client.
#include "http/router.hpp"
#include "model/accounts.hpp"
#include "model/common.hpp"
#include "users/deps.hpp"

namespace vesk::users {

// `client` is the address of the client that asks: the password hashes of these routes take the
// hashing slots in its turn.

/// registerUser: a visitor registers an account for itself (role "访客" whatever is sent).
/// An empty name or password answers -1 without an end line.
http::Reply<model::CommonResp> RegisterUser(db::Pool& main, base::Log& log, const model::PostUserReq& req,
                                            std::string_view client);
/// addUserByVesk: another client creates a visitor account; empty name or password answers -1.
model::addUserByVeskResp AddUserByVesk(db::Pool& main, base::Log& log, const model::PostUserReq& req,
                                       std::string_view client);
/// postUser, after its session check: 1 add, 2 change, 3 remove an account, with a history row.
/// A changed password or a removed account reads the password parameter sets again.
model::PostUserResp PostUser(db::Pool& main, base::Log& log, const base::Clock& clock,
                             shared::PasswordParameters& password_parameters, const model::PostUserReq& req,
                             std::string_view client);
/// userAuth: 0 when the name and password are accepted, else -1. Records no login.
model::addUserByVeskResp UserAuth(db::Pool& main, base::Log& log, const base::Clock& clock,
                                  const shared::OverdueAccounts& overdue_accounts,
                                  const shared::PasswordParameters& password_parameters, const model::PostUserReq& req,
                                  std::string_view client);
/// getUsers, after its session check: one page of the accounts with their login counts. The
/// password is never answered.
model::GetUsersResp GetUsers(db::Db main, base::Log& log, const model::getUsersReq& req);
/// getUserOpHistory, after its session check: one page of the history, newest first.
model::getUserOpHistoryResp GetUserOpHistory(db::Db main, base::Log& log, const model::getUserOpHistoryReq& req);

/// getUsers and postUser (adjacent in the route table).
void RegisterAccountAdminRoutes(http::Router& router, const Deps& d);
/// getuh.
void RegisterOpHistoryRoute(http::Router& router, const Deps& d);
/// veskAddUser and registerUser.
void RegisterVisitorAccountRoutes(http::Router& router, const Deps& d);
/// veskUserAuth.
void RegisterUserAuthRoute(http::Router& router, const Deps& d);

}  // namespace vesk::users
