#pragma once
// Battery runs (add_nb_his, update_nb_his, remove_nb_his, get_nb_his, get_nb_his_ex,
// get_nb_his_en), the per-battery totals and replacement advice (get_nb, get_well_nb) and the
// battery usage CSV exports (get_nb_csv, get_nb_warning_csv and their English twins).
namespace vesk::core {
struct Services;
namespace http {
class Router;
}
}  // namespace vesk::core

namespace vesk::batteries {

void RegisterBatteryRunRoutes(core::http::Router& router, core::Services& s);
void RegisterBatteryTotalRoutes(core::http::Router& router, core::Services& s);
void RegisterBatteryCsvRoutes(core::http::Router& router, core::Services& s);

}  // namespace vesk::batteries
