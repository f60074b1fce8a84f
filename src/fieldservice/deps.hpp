#pragma once
// What the field service routes use, handed to their registration by the composition root.
#include <functional>
#include <string>

#include "base/console.hpp"
#include "base/download_folder.hpp"
#include "base/log.hpp"
#include "db/dialect.hpp"
#include "db/main_pool.hpp"
#include "fieldservice/srr_report.hpp"
#include "shared/accounts.hpp"
#include "shared/display.hpp"
#include "shared/lookup_tables.hpp"

namespace vesk::fieldservice {

struct Deps {
    db::Db main;           ///< the main database with its dialect
    db::WellOpener wells;  ///< opens a well's database
    base::Log& log;
    base::Console& console;
    const shared::LookupTables& lookup;         ///< month names of the user's date form
    const shared::PageSettings& page_settings;  ///< the acting user's display settings
    const shared::SpeUsers& spe_user;           ///< restricted logins and their cloud accounts
    const base::DownloadFolder& downloads;      ///< where the exports write their files
    const std::string& ip_region;               ///< the IP-region file's bytes, read whole
    /// The surroundings of an exported report (font, download folder, clock, log, tables,
    /// console) as they stand when the report is written.
    std::function<SrrReportEnv()> report_env;
};

}  // namespace vesk::fieldservice
