#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vesk::test {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct HttpReply {
    int status = 0;  ///< 0 when the connection ended without a complete answer
    Headers headers;
    std::string body;

    /// The first header of that name (without regard to case), or "".
    std::string Header(std::string_view name) const;
};

/// One request on a fresh connection to 127.0.0.1:port; blocks until the answer (10 s at most).
HttpReply HttpCall(std::uint16_t port, const std::string& method, const std::string& target,
                   const std::string& body = {}, const Headers& headers = {});

/// A raw connection for requests that a client library would not send.
class RawConnection {
  public:
    /// Connects to 127.0.0.1:port; from the loopback address `from` (as "127.0.0.2") when given.
    explicit RawConnection(std::uint16_t port, const std::string& from = {});
    ~RawConnection();
    void Send(std::string_view bytes);
    /// Ends the sending side (the peer reads end of stream) while answers can still be read.
    void CloseWrite();
    /// Reads until `marker` has arrived (or the peer closes or 10 s pass); returns all read so far.
    std::string ReadUntil(std::string_view marker);
    /// Reads until the peer closes the connection (or 10 s pass).
    std::string ReadAll();
    /// True once a read saw the peer close the connection (rather than the 10 s running out).
    bool PeerClosed() const { return peer_closed_; }

  private:
    int fd_ = -1;
    bool peer_closed_ = false;
    std::string received_;
};

/// Sends bytes on a fresh connection and returns everything that came back until the close.
std::string RawExchange(std::uint16_t port, std::string_view bytes);

}  // namespace vesk::test
