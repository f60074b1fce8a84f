#pragma once
// What each subsystem's routes use, built from the process's services by the composition root.
#include "analytics/deps.hpp"
#include "shared/services.hpp"

namespace vesk::app {

// Fleet analytics.
analytics::Deps AnalyticsDeps(core::Services& s);

}  // namespace vesk::app
