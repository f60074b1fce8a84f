#pragma once
// One connection of a listener. Beast and Asio types: only files of http/ include this.
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/config.hpp"
#include "http/router.hpp"
#include "http/types.hpp"

namespace vesk::http {

class HandlerThreads;

/// What the connections of one listener share; it outlives them.
struct Serving {
    const Router& router;
    const base::HttpLimits& limits;
    HandlerThreads& handlers;
};

/// One connection. Reading, parsing and writing run on the event loop of the serving thread that
/// accepted it; only a handler (and an upgraded connection's session, or a file's bytes) runs on a
/// handler thread, while the event loop has no operation of the connection pending. Each step
/// must end by a deadline, which the serving thread checks a few times a second (Late, TimeOut)
/// rather than by a timer per read.
class Connection : public std::enable_shared_from_this<Connection> {
  public:
    /// Called once, from the destructor, once the socket is closed.
    using OnEnd = std::function<void(Connection*)>;

    Connection(const Serving& serving, boost::asio::ip::tcp::socket socket, const boost::asio::ip::tcp::endpoint& peer,
               OnEnd on_end);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    /// Reads the first request; from then on the connection's pending operations keep it.
    void Start();
    /// True when the current step has not ended by its deadline.
    bool Late(std::chrono::steady_clock::time_point now) const;
    /// Ends a connection past its deadline (from any thread).
    void TimeOut();
    /// Ends the connection's pending operations (from any thread); the socket stays open until
    /// the connection closes.
    void Interrupt();

  private:
    /// What follows once an answer (or part of one) is written.
    enum class Then { kNextRequest, kBody, kLinger, kClose };

    std::string RemoteText() const;
    void Close();
    /// The current step must end within the limit, or the serving thread's sweep interrupts it.
    void Arm(std::chrono::milliseconds limit);
    void Disarm();

    /// Prepares for the next request; bytes already read belong to it.
    void ReadRequest(bool first);
    void ReadSome();
    void OnRead(const boost::system::error_code& ec, std::size_t n);
    /// Feeds the parser what the buffer holds, and reads more until the request is whole.
    void Parse();
    void OnParseError(const boost::system::error_code& ec);
    /// The head is whole: the body's time limit starts, and a client that waits for leave to
    /// send the body gets it. False when the parsing goes on after a write.
    bool OnHead();
    /// The body is over the limit (by its length, or as its chunks arrive): 413, and the
    /// connection ends.
    void RefuseBody();
    /// Answers a status line with a short text, then reads and drops what the client still sends
    /// for a short while before the connection closes, so that it sees the answer.
    void Refuse(int status, std::string_view text);
    void Linger();
    void Drain();

    void Dispatch();
    /// Runs the handler; false when no answer is to be sent (it failed, or it asked for none).
    bool Run(const Handler& handler);
    /// On a handler thread: the upgraded connection is served synchronously until it ends.
    void RunUpgrade(const UpgradeHandler& handler);

    /// Writes the handler's answer.
    void Write();
    /// Writes `out_head_` and `out_body_`: at once as far as the socket takes them, the rest as
    /// the client reads, each part within the write time limit.
    void Send(Then then);
    void SendRest(Then then);
    void Sent(Then then);
    /// On a handler thread: writes the head and the file's bytes, each chunk within the write
    /// time limit; true when the connection goes on.
    bool SendFile();
    /// On a handler thread: writes the bytes, waiting as the client reads; each part must be
    /// taken within the write time limit. False when the connection must end.
    bool WriteNow(const char* data, std::size_t size);

    const Serving& serving_;
    const OnEnd on_end_;
    boost::asio::ip::tcp::socket socket_;
    const boost::asio::ip::tcp::endpoint remote_;
    boost::beast::flat_buffer buffer_;
    std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
    bool head_done_ = false;
    bool waiting_ = false;  ///< for the first byte of a request after another
    Request req_;
    Response resp_;
    unsigned version_ = 11;
    bool keep_alive_ = true;
    std::string out_head_;
    std::string out_body_;
    std::size_t out_sent_ = 0;
    /// Steady-clock nanoseconds by which the current step must end.
    std::atomic<std::int64_t> deadline_;
    std::atomic<bool> timed_out_{false};
    std::mutex fd_mu_;
    bool closed_ = false;
};

}  // namespace vesk::http
