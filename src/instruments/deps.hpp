#pragma once
// What the instruments routes use, handed to their registration by the composition root.
#include <functional>
#include <string>

#include "base/background_tasks.hpp"
#include "base/clock.hpp"
#include "base/console.hpp"
#include "base/download_folder.hpp"
#include "base/log.hpp"
#include "db/dialect.hpp"
#include "instruments/reports.hpp"
#include "shared/accounts.hpp"
#include "shared/display.hpp"
#include "shared/lookup_tables.hpp"
#include "shared/sessions.hpp"

namespace vesk::instruments {

struct Deps {
    db::Db main;  ///< the main database with its dialect
    base::Log& log;
    base::Console& console;
    const base::Clock& clock;
    const shared::Sessions& sessions;           ///< the session guards of the writers and the register
    const shared::PageSettings& page_settings;  ///< the acting user's date form and units
    const shared::LookupTables& lookup;
    const shared::SpeUsers& spe_user;       ///< the cloud account a restricted login sees (advisories)
    const base::DownloadFolder& downloads;  ///< where the position workbook is written
    base::BackgroundTasks& tasks;           ///< the mirror and version warning tasks after a write
    const std::string& ip_region;           ///< the IP-region file's bytes, read whole (the report head's region)
    /// The surroundings of an exported report, as they are when it is exported.
    std::function<InstrumentReportEnv()> report_env;
};

}  // namespace vesk::instruments
