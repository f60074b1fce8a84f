#pragma once
// Each subsystem's dependencies, built from the process's services by the composition root.
#include "analytics/deps.hpp"
#include "batteries/deps.hpp"
#include "construction/deps.hpp"
#include "fieldservice/deps.hpp"
#include "instruments/deps.hpp"
#include "shared/services.hpp"
#include "users/deps.hpp"
#include "wells/deps.hpp"

namespace vesk::app {

// users
users::Deps UsersDeps(core::Services& s);

// wells
wells::Deps WellsDeps(core::Services& s);

// construction
construction::Deps ConstructionDeps(core::Services& s);

// fieldservice
fieldservice::Deps FieldServiceDeps(core::Services& s);

// instruments
instruments::Deps InstrumentsDeps(core::Services& s);

// analytics
analytics::Deps AnalyticsDeps(core::Services& s);

// batteries
batteries::Deps BatteriesDeps(core::Services& s);

}  // namespace vesk::app
