#pragma once
// The dependency structs of the subsystems' routes, each built from the services by the
// composition root.
#include "fieldservice/deps.hpp"
#include "shared/services.hpp"
#include "wells/deps.hpp"

namespace vesk::app {

// wells
wells::Deps WellsDeps(core::Services& s);

// fieldservice
fieldservice::Deps FieldServiceDeps(core::Services& s);

}  // namespace vesk::app
