#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace vesk::core::http {

class Router;

/// One listening address serving the shared route table over plain HTTP/1.1: one thread per
/// connection, keep-alive, no time limits on reading or writing.
class Listener {
  public:
    explicit Listener(const Router& router);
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

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vesk::core::http
