#pragma once
// What the construction routes use, handed to their registration by the composition root.
#include "db/dialect.hpp"
#include "db/main_pool.hpp"
#include "pdf/report_env.hpp"

namespace vesk::core {
class Log;
class LookupTables;
class PageSettings;
}  // namespace vesk::core

namespace vesk::construction {

struct Deps {
    core::db::Db main;           ///< the main database with its dialect
    core::db::WellOpener wells;  ///< opens a well's database (the daily lists)
    core::Log& log;
    const core::LookupTables& lookup;         ///< month names of the users' date forms
    const core::PageSettings& page_settings;  ///< the acting user's display settings
    pdf::ReportEnv report;                    ///< font, download folder, clock, console of the report
};

}  // namespace vesk::construction
