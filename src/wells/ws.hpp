#pragma once
// The WebSocket at /ws: live push of a well's new decoded measurements.

namespace vesk::http {
class Router;
}

namespace vesk::wells {

struct Deps;

/// Registers /ws on the shared route table: the opening handshake, then one subscription per
/// connection (HandleSubscribe).
void RegisterWsRoute(http::Router& router, const Deps& d);

}  // namespace vesk::wells
