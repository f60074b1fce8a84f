#pragma once
// What the analytics routes use, handed to their registration by the composition root.
#include "base/clock.hpp"
#include "base/console.hpp"
#include "base/download_folder.hpp"
#include "base/log.hpp"
#include "db/dialect.hpp"
#include "db/main_pool.hpp"
#include "shared/accounts.hpp"
#include "shared/display.hpp"
#include "shared/lookup_tables.hpp"
#include "shared/well_names.hpp"

namespace vesk::analytics {

struct Deps {
    db::Db main;           ///< the main database with its dialect
    db::WellOpener wells;  ///< opens a well's database (the construction log)
    base::Log& log;
    base::Console& console;  ///< where an export says why it could not create its file
    const base::Clock& clock;
    const base::DownloadFolder& downloads;
    const shared::LookupTables& lookup;
    const shared::PageSettings& page_settings;
    const shared::SpeUsers& spe_user;     ///< the cloud account a restricted user sees
    const shared::WellNames& well_names;  ///< the database of each well
};

}  // namespace vesk::analytics
