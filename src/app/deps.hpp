#pragma once
// The subsystems' dependency structs, built from the process's services by the composition root.
#include "instruments/deps.hpp"
#include "shared/services.hpp"

namespace vesk::app {

// instruments
instruments::Deps InstrumentsDeps(core::Services& s);

}  // namespace vesk::app
