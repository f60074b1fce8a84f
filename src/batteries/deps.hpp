#pragma once
// What the battery routes and the battery usage collector use, handed to them by the composition root.
#include <functional>

#include "base/clock.hpp"
#include "base/console.hpp"
#include "base/download_folder.hpp"
#include "base/log.hpp"
#include "batteries/usage_report.hpp"
#include "db/dialect.hpp"
#include "db/main_pool.hpp"
#include "shared/accounts.hpp"
#include "shared/battery_names.hpp"
#include "shared/battery_queues.hpp"
#include "shared/display.hpp"
#include "shared/lookup_tables.hpp"
#include "shared/sessions.hpp"

namespace vesk::batteries {

struct Deps {
    db::Db main;           ///< the main database with its dialect
    db::WellOpener wells;  ///< opens a well's database (the run collector)
    /// How the columns whose names the collector matches compare them.
    const shared::BatteryNames& names;
    base::Log& log;
    const base::Clock& clock;                   ///< the session checks of the write routes
    base::Console& console;                     ///< the collector's begin and end lines
    const shared::Sessions& sessions;           ///< the session checks of the write routes
    const shared::UserLevels& user_levels;      ///< the writer rule
    const shared::SpeUsers& spe_user;           ///< restricted accounts and the cloud account each may see
    const shared::PageSettings& page_settings;  ///< the acting user's date form and report settings
    const shared::LookupTables& lookup;         ///< English month names of the user's date form
    const base::DownloadFolder& downloads;      ///< where the CSV exports go
    /// The surroundings of a PDF report as they stand when it is exported.
    std::function<UsageReportEnv()> report_env;
    /// Battery runs changed: a full pass of the collector, which every change waiting for it shares.
    shared::PendingPass& run_changes;
    /// Rated lives changed (value 1): a roll-up of the per-battery totals.
    shared::BoundedQueue<int>& rated_life_changes;
};

}  // namespace vesk::batteries
