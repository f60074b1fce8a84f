#pragma once
// Role menus: the front end's navigation, chosen by the user's role level, department and
// whether the user is a restricted account.
#include "model/users_menu.hpp"
#include "users/deps.hpp"

namespace vesk::http {
class Router;
}

namespace vesk::users {

enum class MenuLang { kZh, kEn };

/// getMenu / getMenu_en: the groups for a user with a live session and a readable account whose
/// role has a level; `data` null otherwise.
model::GetMenuResp GetMenu(db::Pool& main, base::Log& log, const shared::UserLevels& user_levels,
                           const shared::SpeUsers& spe_user, const model::GetMenuReq& req, MenuLang lang);

/// getMenu and getMenu_en (adjacent in the route table; both record their lines as getMenu).
void RegisterMenuRoutes(http::Router& router, const Deps& d);

}  // namespace vesk::users
