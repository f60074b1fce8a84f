#include "app/deps.hpp"

// Batteries.
#include "reports/report_env.hpp"

namespace vesk::app {

// Batteries.
batteries::Deps BatteriesDeps(core::Services& s) {
    return batteries::Deps{
        .main = s.main_db(),
        .wells = s.wells,
        .log = s.log,
        .clock = s.clock,
        .console = s.console,
        .sessions = s.sessions,
        .user_levels = s.user_levels,
        .spe_user = s.spe_user,
        .page_settings = s.page_settings,
        .lookup = s.lookup,
        .downloads = s.downloads,
        .report_env = [&s] { return reports::ServiceReportEnv(s); },
        .run_changes = s.ch_battery_info,
        .rated_life_changes = s.ch_battery_notify,
    };
}

}  // namespace vesk::app
