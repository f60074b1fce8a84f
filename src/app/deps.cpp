/*
 * Picks out of the process-wide services what each subsystem needs and packs it into that
 * subsystem's Deps. RegisterRoutes calls these builders once the services are filled, and hands
 * the results to the route registrations. Designated initialisers must follow the order in which
 * the Deps type declares its fields, so a new field has to be placed accordingly.
 */
#include "app/deps.hpp"

#include "shared/report_env.hpp"
#include "shared/services.hpp"

namespace vesk::app {

// users
users::Deps UsersDeps(shared::Services& s) {
    // Accounts work on the main database alone, so no wells store is passed, unlike for most other
    // subsystems.
    return {.main = s.main_db(),
            .log = s.log,
            .clock = s.clock,
            .settings = s.settings,
            .sessions = s.sessions,
            .user_levels = s.user_levels,
            .spe_user = s.spe_user,
            .overdue_accounts = s.overdue_accounts,
            .password_parameters = s.password_parameters,
            .page_settings = s.page_settings,
            .downloads = s.downloads};
}

// wells
wells::Deps WellsDeps(shared::Services& s) {
    // Only this subsystem receives the WebSocket subscriptions.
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

// construction
construction::Deps ConstructionDeps(shared::Services& s) {
    // The report environment is built here, once, when the Deps is made. The subsystems with a
    // report_env field get a callable instead.
    return {.main = s.main_db(),
            .wells = s.wells,
            .log = s.log,
            .lookup = s.lookup,
            .page_settings = s.page_settings,
            .report = shared::ServiceReportEnv(s)};
}

// fieldservice
fieldservice::Deps FieldServiceDeps(shared::Services& s) {
    // The callable builds a fresh report environment at each call. It holds s by reference, so the
    // services must outlive every copy of this Deps.
    return {.main = s.main_db(),
            .wells = s.wells,
            .log = s.log,
            .console = s.console,
            .lookup = s.lookup,
            .page_settings = s.page_settings,
            .spe_user = s.spe_user,
            .downloads = s.downloads,
            .ip_region = s.ip_region,
            .report_env = [&s] { return shared::ServiceReportEnv(s); }};
}

// instruments
instruments::Deps InstrumentsDeps(shared::Services& s) {
    // The tasks come from s.tasks, which Serve waits for with WaitAll before it returns.
    return {
        .main = s.main_db(),
        .log = s.log,
        .console = s.console,
        .clock = s.clock,
        .sessions = s.sessions,
        .page_settings = s.page_settings,
        .lookup = s.lookup,
        .spe_user = s.spe_user,
        .downloads = s.downloads,
        .tasks = s.tasks,
        .ip_region = s.ip_region,
        .report_env = [&s] { return shared::ServiceReportEnv(s); },
    };
}

// batteries
batteries::Deps BatteriesDeps(shared::Services& s) {
    // Called twice by the serving code, once for the usage collector and once for the routes, both
    // times from the same services. Three fields have other names than their sources: names,
    // run_changes and rated_life_changes.
    return {
        .main = s.main_db(),
        .wells = s.wells,
        .names = s.battery_names,
        .log = s.log,
        .clock = s.clock,
        .console = s.console,
        .sessions = s.sessions,
        .user_levels = s.user_levels,
        .spe_user = s.spe_user,
        .page_settings = s.page_settings,
        .lookup = s.lookup,
        .downloads = s.downloads,
        .report_env = [&s] { return shared::ServiceReportEnv(s); },
        .run_changes = s.ch_battery_info,
        .rated_life_changes = s.ch_battery_notify,
    };
}

// analytics
analytics::Deps AnalyticsDeps(shared::Services& s) {
    // Analytics handlers capture this Deps by value, so each route keeps its own copy after
    // registration has returned.
    return {.main = s.main_db(),
            .wells = s.wells,
            .log = s.log,
            .console = s.console,
            .clock = s.clock,
            .downloads = s.downloads,
            .lookup = s.lookup,
            .page_settings = s.page_settings,
            .spe_user = s.spe_user,
            .well_names = s.well_names};
}

}  // namespace vesk::app
