#pragma once
// Battery runs (add_nb_his, update_nb_his, remove_nb_his, get_nb_his, get_nb_his_ex,
// get_nb_his_en), the per-battery totals and replacement advice (get_nb, get_well_nb) and the
// battery usage CSV exports (get_nb_csv, get_nb_warning_csv and their English twins) and PDF
// reports (get_nb_pdf, get_well_nb_pdf and their English twins).
#include <string>
#include <vector>

#include "model/battery.hpp"

namespace vesk::core {
class Log;
class SpeUsers;
namespace db {
class Pool;
}
namespace http {
class Router;
}
}  // namespace vesk::core

namespace vesk::batteries {

struct Deps;

void RegisterBatteryRunRoutes(core::http::Router& router, const Deps& d);
void RegisterBatteryTotalRoutes(core::http::Router& router, const Deps& d);
void RegisterBatteryCsvRoutes(core::http::Router& router, const Deps& d);
void RegisterBatteryReportRoutes(core::http::Router& router, const Deps& d);

/// The runs of the battery usage reports, newest start first, removal marks left out: those of
/// `wellname` when it is given, else those whose code contains `bcode` when that is given, else
/// all; for a restricted user only runs of wells the register gives its account. Unreadable rows
/// are logged and skipped; a failing query is logged ("get_well_battery Query Error") and gives none.
std::vector<model::Well_battery_info> UsageReportRuns(const core::SpeUsers& spe_user, core::db::Pool& main,
                                                      core::Log& log, const std::string& user,
                                                      const std::string& wellname, const std::string& bcode);

}  // namespace vesk::batteries
