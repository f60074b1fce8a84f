#pragma once
#include "construction/deps.hpp"

namespace vesk::http {
class Router;
}

namespace vesk::construction {

/// The construction management report's routes: the construction record, the daily
/// measurement lines in both languages and the current depth.
void RegisterRecordRoutes(http::Router& router, const Deps& d);

}  // namespace vesk::construction
