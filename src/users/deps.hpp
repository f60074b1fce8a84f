#pragma once
// What the users routes use, handed to their registration by the composition root.
#include "base/clock.hpp"
#include "base/config.hpp"
#include "base/download_folder.hpp"
#include "base/log.hpp"
#include "db/dialect.hpp"
#include "shared/accounts.hpp"
#include "shared/display.hpp"
#include "shared/password_parameters.hpp"
#include "shared/sessions.hpp"

namespace vesk::users {

struct Deps {
    db::Db main;  ///< the main database with its dialect
    base::Log& log;
    const base::Clock& clock;
    const base::Settings& settings;                   ///< the users who are notified of everything
    shared::Sessions& sessions;                       ///< login opens sessions; the guards read them
    const shared::UserLevels& user_levels;            ///< role levels of login and the menus
    const shared::SpeUsers& spe_user;                 ///< restricted logins (the menus)
    const shared::OverdueAccounts& overdue_accounts;  ///< logins refused after their expiry
    shared::PasswordParameters& password_parameters;  ///< read again after a password may have gone
    shared::PageSettings& page_settings;              ///< kept display settings, changed by a save
    const base::DownloadFolder& downloads;            ///< where the login-count workbooks go
};

}  // namespace vesk::users
