#include "app/deps.hpp"

namespace vesk::app {

// Fleet analytics.
analytics::Deps AnalyticsDeps(core::Services& s) {
    return {s.main_db(), s.wells,  s.log,           s.console,  s.clock,
            s.downloads, s.lookup, s.page_settings, s.spe_user, s.well_names};
}

}  // namespace vesk::app
