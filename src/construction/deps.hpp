#pragma once
// What the construction routes use, handed to their registration by the composition root.
#include "db/dialect.hpp"
#include "db/main_pool.hpp"
#include "pdf/report_env.hpp"

namespace vesk::base {
class Log;
}  // namespace vesk::base

namespace vesk::shared {
class LookupTables;
class PageSettings;
}  // namespace vesk::shared

namespace vesk::construction {

struct Deps {
    db::Db main;           ///< the main database with its dialect
    db::WellOpener wells;  ///< opens a well's database (the daily lists)
    base::Log& log;
    const shared::LookupTables& lookup;         ///< month names of the users' date forms
    const shared::PageSettings& page_settings;  ///< the acting user's display settings
    pdf::ReportEnv report;                      ///< font, download folder, clock, console of the report
};

}  // namespace vesk::construction
