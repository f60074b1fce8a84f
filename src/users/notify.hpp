#pragma once
// Notifications: the texts that another program writes for a user and that user's superior.
#include "http/router.hpp"
#include "model/users_notify.hpp"
#include "users/deps.hpp"

namespace vesk::users {

/// getNotify (table `warning`) or getNotify_en (`warning_en`): the texts naming the user in
/// `username` or `uppername`, each followed by two blanks; every text for an empty name or an
/// all-notification user (named in the settings). A failed query answers an empty text without an
/// end line.
http::Reply<model::getNotifyResp> GetNotify(db::Pool& main, base::Log& log, const base::Settings& settings,
                                            const model::getNotifyReq& req, bool english);

/// getNotify and getNotify_en.
void RegisterNotifyRoutes(http::Router& router, const Deps& d);

}  // namespace vesk::users
