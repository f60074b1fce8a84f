#pragma once
// Battery runs (add_nb_his, update_nb_his, remove_nb_his, get_nb_his, get_nb_his_ex,
// get_nb_his_en), the per-battery totals and replacement advice (get_nb, get_well_nb) and the
// battery usage CSV exports (get_nb_csv, get_nb_warning_csv and their English twins) and PDF
// reports (get_nb_pdf, get_well_nb_pdf and their English twins).
#include <string>
#include <vector>

#include "model/battery.hpp"

namespace vesk::base {
class Log;
}  // namespace vesk::base

namespace vesk::shared {
class SpeUsers;
}  // namespace vesk::shared

namespace vesk::db {
class Pool;
}  // namespace vesk::db

namespace vesk::http {
class Router;
}  // namespace vesk::http

namespace vesk::batteries {

struct Deps;

void RegisterBatteryRunRoutes(http::Router& router, const Deps& d);
void RegisterBatteryTotalRoutes(http::Router& router, const Deps& d);
void RegisterBatteryCsvRoutes(http::Router& router, const Deps& d);
void RegisterBatteryReportRoutes(http::Router& router, const Deps& d);

/// The runs of the battery usage reports, newest start first, removal marks left out: those of
/// `wellname` when it is given, else those whose code contains `bcode` when that is given, else
/// all; for a restricted user only runs of wells the register gives its account. Unreadable rows
/// are logged and skipped; a failing query is logged ("get_well_battery Query Error") and gives none.
std::vector<model::Well_battery_info> UsageReportRuns(const shared::SpeUsers& spe_user, db::Pool& main, base::Log& log,
                                                      const std::string& user, const std::string& wellname,
                                                      const std::string& bcode);

}  // namespace vesk::batteries
