#pragma once
// Route families of the instrument records.
#include "http/router.hpp"
#include "instruments/deps.hpp"
#include "shared/session_guards.hpp"

namespace vesk::instruments {

/// The options of a writer route: a live session of the acting user with the request's token;
/// a refusal answers the response record's defaults ({"r":-1}) with no end line. `lines` says
/// where its begin and end lines go.
template <class Req>
http::JsonOptions<Req> WriterOptions(const Deps& d, http::Lines lines) {
    http::JsonOptions<Req> options;
    options.lines = lines;
    options.guard = shared::GuardUserToken(d.sessions, d.clock, &Req::opuser, &Req::opuser_uuid);
    options.refusal = http::Refusal::Defaults(false);
    return options;
}

/// postAuth, batchAuth, getAuth: the authorization register with its mirror tasks.
void RegisterAuthRoutes(http::Router& router, const Deps& d);
/// getAuthHisPos, getAuthorizePosCsv: the authorizations with their places of use.
void RegisterAuthPositionRoutes(http::Router& router, const Deps& d);
/// postLcm, getLcm, postLcm_ex, getLcm_ex: the repair and note records of the life-cycle view.
void RegisterLcmRoutes(http::Router& router, const Deps& d);
/// postLcmDevice, getLcmDevice: the firmware-version records with their version warning check.
void RegisterLcmDeviceRoutes(http::Router& router, const Deps& d);
/// getLcmMss: the wells an instrument served.
void RegisterLcmMssRoutes(http::Router& router, const Deps& d);
/// get_dev_manage, add_dev_manage, update_dev_manage, remove_dev_manage: a well's equipment assets.
void RegisterAssetRoutes(http::Router& router, const Deps& d);
/// get_tool_warning, get_tool_warning_en: a well's instrument warnings in the user's units.
void RegisterToolWarningRoutes(http::Router& router, const Deps& d);
/// get_well_ver_timeout, get_well_instrument_timeout: the firmware-upgrade and maintenance advice.
void RegisterAdvisoryRoutes(http::Router& router, const Deps& d);
/// get_dev_manage_pdf(_en), get_tool_warning_pdf(_en): the equipment asset and instrument status reports.
void RegisterInstrumentReportRoutes(http::Router& router, const Deps& d);

}  // namespace vesk::instruments
