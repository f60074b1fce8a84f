#pragma once
// Role menus: the front end's navigation, chosen by the user's role level, department and
// whether the user is a restricted account.
#include "model/users_menu.hpp"
#include "users/deps.hpp"

namespace vesk::core::http {
class Router;
}

namespace vesk::users {

enum class MenuLang { kZh, kEn };

/// getMenu / getMenu_en: the groups for a user with a live session and a readable account whose
/// role has a level; `data` null otherwise.
model::GetMenuResp GetMenu(core::db::Pool& main, core::Log& log, const core::UserLevels& user_levels,
                           const core::SpeUsers& spe_user, const model::GetMenuReq& req, MenuLang lang);

/// getMenu and getMenu_en (adjacent in the route table; both record their lines as getMenu).
void RegisterMenuRoutes(core::http::Router& router, const Deps& d);

}  // namespace vesk::users
