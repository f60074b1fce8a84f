#pragma once
// Role menus: the front end's navigation, chosen by the user's role level, department and
// whether the user is a restricted account.
#include "model/users_menu.hpp"

namespace vesk::core {
struct Services;
namespace http {
class Router;
}
}  // namespace vesk::core

namespace vesk::users {

enum class MenuLang { kZh, kEn };

/// getMenu / getMenu_en: the groups for a user with a live session and a readable account whose
/// role has a level; `data` null otherwise.
model::GetMenuResp GetMenu(core::Services& s, const model::GetMenuReq& req, MenuLang lang);

/// getMenu and getMenu_en (adjacent in the route table; both record their lines as getMenu).
void RegisterMenuRoutes(core::http::Router& router, core::Services& s);

}  // namespace vesk::users
