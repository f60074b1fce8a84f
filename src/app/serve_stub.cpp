// Stand-in for serving, so the process frame links on its own; the real definition replaces it.
#include "app/app.hpp"

namespace vesk::app {

int Serve(core::Services&) { return 1; }

}  // namespace vesk::app
