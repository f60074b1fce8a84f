#pragma once
// The dependency struct of each subsystem, built from the services by the composition root.
#include "shared/services.hpp"

// Batteries.
#include "batteries/deps.hpp"

namespace vesk::app {

// Batteries.
batteries::Deps BatteriesDeps(core::Services& s);

}  // namespace vesk::app
