#include "app/deps.hpp"

namespace vesk::app {

// users
users::Deps UsersDeps(core::Services& s) {
    return {.main = s.main_db(),
            .log = s.log,
            .clock = s.clock,
            .settings = s.settings,
            .sessions = s.sessions,
            .user_levels = s.user_levels,
            .spe_user = s.spe_user,
            .overdue_accounts = s.overdue_accounts,
            .password_parameters = s.password_parameters,
            .page_settings = s.page_settings,
            .downloads = s.downloads};
}

}  // namespace vesk::app
