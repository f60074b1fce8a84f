#pragma once
// The subsystems' dependency structs, built from the services by the composition root.
#include "construction/deps.hpp"

namespace vesk::core {
struct Services;
}

namespace vesk::app {

// construction
construction::Deps ConstructionDeps(core::Services& s);

}  // namespace vesk::app
