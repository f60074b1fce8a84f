#pragma once
// The WebSocket at /ws: live push of a well's new decoded measurements.

namespace vesk::core {
struct Services;
}
namespace vesk::core::http {
class Router;
}

namespace vesk::wells {

/// Registers /ws on the shared route table: the opening handshake, then one subscription per
/// connection (HandleSubscribe).
void RegisterWsRoute(core::http::Router& router, core::Services& s);

}  // namespace vesk::wells
