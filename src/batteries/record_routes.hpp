#pragma once
// The records that maintenance staff keep: rated lives of battery codes (get_b_life, add_b_life,
// remove_blife) and which battery belongs to which instrument (get_battery_base,
// add_battery_base, remove_battery_base).
namespace vesk::core {
struct Services;
namespace http {
class Router;
}
}  // namespace vesk::core

namespace vesk::batteries {

void RegisterBatteryRecordRoutes(core::http::Router& router, core::Services& s);

}  // namespace vesk::batteries
