#pragma once
// Route families of the instrument records.
#include "core/http/router.hpp"
#include "core/services.hpp"

namespace vesk::instruments {

/// postAuth, batchAuth, getAuth: the authorization register with its mirror tasks.
void RegisterAuthRoutes(core::http::Router& router, core::Services& s);
/// getAuthHisPos, getAuthorizePosCsv: the authorizations with their places of use.
void RegisterAuthPositionRoutes(core::http::Router& router, core::Services& s);

}  // namespace vesk::instruments
