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
users::Deps UsersDeps(shared::Services& s);

// wells
wells::Deps WellsDeps(shared::Services& s);

// construction
construction::Deps ConstructionDeps(shared::Services& s);

// fieldservice
fieldservice::Deps FieldServiceDeps(shared::Services& s);

// instruments
instruments::Deps InstrumentsDeps(shared::Services& s);

// analytics
analytics::Deps AnalyticsDeps(shared::Services& s);

// batteries
batteries::Deps BatteriesDeps(shared::Services& s);

}  // namespace vesk::app
