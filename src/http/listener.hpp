#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "base/config.hpp"

namespace vesk::http {

class Router;

/// One listening address serving the shared route table over plain HTTP/1.1 with keep-alive.
/// Requests are read asynchronously on a few accept threads, under the time limits and the
/// body limit of `limits`; handlers (and WebSocket sessions) run on reused threads, started as
/// needed. At most `limits.max_connections` connections are open at once; beyond that a new
/// connection is closed at once.
class Listener {
  public:
    explicit Listener(const Router& router, const base::HttpLimits& limits = {});
    /// Stops and joins everything still running.
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    /// Opens the address ("0.0.0.0", port; port 0 takes a free one). Returns "" or the error
    /// text, as "listen tcp 0.0.0.0:8881: bind: address already in use".
    std::string Listen(const std::string& address, std::uint16_t port);
    /// The bound port after a successful Listen.
    std::uint16_t Port() const;
    /// Accepts and serves connections until the listener fails (returns the error text) or
    /// Stop() is called (returns "").
    std::string Run();
    /// Closes the listening socket and every open connection, waits for Run() to return and
    /// joins the connection threads. Safe to call from any thread, more than once.
    void Stop();
    /// Connections open now (accepted and not yet closed).
    std::size_t OpenConnections() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vesk::http
