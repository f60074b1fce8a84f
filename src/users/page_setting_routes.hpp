#pragma once
// Loading, reading and saving the users' display settings in the `page_setting` table.
#include <string_view>

#include "model/settings.hpp"
#include "users/deps.hpp"

namespace vesk::http {
class Router;
}

namespace vesk::users {

/// sync_page_setting: fills the in-memory table from `page_setting` (start-up). A failed query
/// leaves it as it was; unreadable rows are skipped.
void SyncPageSetting(db::Pool& main, shared::PageSettings& page_settings);

/// get_page_setting_data: the user's settings read fresh from the table over the defaults, each
/// stored document laid over the result in turn. Errors are ignored.
model::get_page_setting_resp GetPageSettingData(db::Pool& main, std::string_view user);

/// Registers page_setting (saves only for the session named by opuser/opuser_uuid) and
/// get_page_setting.
void RegisterPageSettingRoutes(http::Router& router, const Deps& d);

}  // namespace vesk::users
