#pragma once
// What the wells routes use, handed to their registration by the composition root.
#include "base/clock.hpp"
#include "base/console.hpp"
#include "base/download_folder.hpp"
#include "base/log.hpp"
#include "db/dialect.hpp"
#include "db/main_pool.hpp"
#include "shared/accounts.hpp"
#include "shared/display.hpp"
#include "shared/lookup_tables.hpp"
#include "shared/subscriptions.hpp"
#include "shared/well_names.hpp"

namespace vesk::wells {

struct Deps {
    db::Db main;           ///< the main database with its dialect
    db::WellOpener wells;  ///< opens a well's database
    base::Log& log;
    base::Console& console;
    const base::Clock& clock;
    const shared::LookupTables& lookup;         ///< parameter names and units, month names
    const shared::PageSettings& page_settings;  ///< the acting user's display settings
    const shared::SpeUsers& spe_user;           ///< restricted logins and their cloud accounts
    shared::WellNames& well_names;            ///< read by the measurement routes, refreshed by the picker and the push
    const base::DownloadFolder& downloads;    ///< where the history export writes its file
    shared::Subscriptions& ws_subscriptions;  ///< the live push's subscriptions and their timings
};

}  // namespace vesk::wells
