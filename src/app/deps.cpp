#include "app/deps.hpp"

#include "shared/report_env.hpp"
#include "shared/services.hpp"

namespace vesk::app {

// construction
construction::Deps ConstructionDeps(core::Services& s) {
    return {.main = s.main_db(),
            .wells = s.wells,
            .log = s.log,
            .lookup = s.lookup,
            .page_settings = s.page_settings,
            .report = core::ServiceReportEnv(s)};
}

}  // namespace vesk::app
