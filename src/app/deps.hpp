#pragma once
// Each subsystem's dependencies, built from the services by the composition root.
#include "shared/services.hpp"

// users
#include "users/deps.hpp"

namespace vesk::app {

// users
users::Deps UsersDeps(core::Services& s);

}  // namespace vesk::app
