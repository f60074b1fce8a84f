#pragma once
// The records that maintenance staff keep: rated lives of battery codes (get_b_life, add_b_life,
// remove_blife) and which battery belongs to which instrument (get_battery_base,
// add_battery_base, remove_battery_base).
namespace vesk::http {
class Router;
}

namespace vesk::batteries {

struct Deps;

void RegisterBatteryRecordRoutes(http::Router& router, const Deps& d);

}  // namespace vesk::batteries
