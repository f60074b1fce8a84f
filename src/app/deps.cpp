#include "app/deps.hpp"

#include "reports/report_env.hpp"

namespace vesk::app {

// wells
wells::Deps WellsDeps(core::Services& s) {
    return {.main = s.main_db(),
            .wells = s.wells,
            .log = s.log,
            .console = s.console,
            .clock = s.clock,
            .lookup = s.lookup,
            .page_settings = s.page_settings,
            .spe_user = s.spe_user,
            .well_names = s.well_names,
            .downloads = s.downloads,
            .ws_subscriptions = s.ws_subscriptions};
}

// fieldservice
fieldservice::Deps FieldServiceDeps(core::Services& s) {
    return {.main = s.main_db(),
            .wells = s.wells,
            .log = s.log,
            .console = s.console,
            .lookup = s.lookup,
            .page_settings = s.page_settings,
            .spe_user = s.spe_user,
            .downloads = s.downloads,
            .ip_region = s.ip_region,
            .report_env = [&s] { return reports::ServiceReportEnv(s); }};
}

}  // namespace vesk::app
