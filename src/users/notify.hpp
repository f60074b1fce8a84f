#pragma once
// Notifications: the texts that another program writes for a user and that user's superior.
#include "http/router.hpp"
#include "model/users_notify.hpp"

namespace vesk::core {
struct Services;
namespace http {
class Router;
}
}  // namespace vesk::core

namespace vesk::users {

/// getNotify (table `warning`) or getNotify_en (`warning_en`): the texts naming the user in
/// `username` or `uppername`, each followed by two blanks; every text for an empty name or an
/// all-notification user. A failed query answers an empty text without an end line.
core::http::Reply<model::getNotifyResp> GetNotify(core::Services& s, const model::getNotifyReq& req, bool english);

/// getNotify and getNotify_en.
void RegisterNotifyRoutes(core::http::Router& router, core::Services& s);

}  // namespace vesk::users
