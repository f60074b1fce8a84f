#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "support/http_client.hpp"

namespace vesk::test {

/// The key of RFC 6455's example handshake and the accept value the server must answer for it.
inline constexpr std::string_view kWsExampleKey = "dGhlIHNhbXBsZSBub25jZQ==";
inline constexpr std::string_view kWsExampleAccept = "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=";

/// A small WebSocket client over a plain socket, for tests: it can send what a browser would not
/// (unmasked frames) and never waits more than 10 s for a frame.
class WsClient {
  public:
    struct Frame {
        int opcode = -1;  ///< -1 when the connection ended (or 10 s passed) before a whole frame
        std::string payload;
        /// The status of a close frame, 0 when it carries none.
        int CloseCode() const;
    };

    /// Connects to 127.0.0.1:port and sends the opening handshake for `target` with the example key,
    /// Host, Origin "http://localhost" and `extra` headers; reads the answer's head.
    explicit WsClient(std::uint16_t port, const Headers& extra = {}, const std::string& target = "/ws");
    ~WsClient();
    WsClient(const WsClient&) = delete;
    WsClient& operator=(const WsClient&) = delete;

    /// The status of the handshake answer and its head (status line and headers).
    int status() const { return status_; }
    const std::string& head() const { return head_; }
    /// A header of the handshake answer (without regard to case), or "".
    std::string Header(std::string_view name) const;

    /// Sends one frame with FIN set; masked as a client must unless told otherwise.
    void SendFrame(int opcode, std::string_view payload, bool masked = true);
    void SendText(std::string_view payload) { SendFrame(1, payload); }
    Frame Read();
    /// Ends the connection at once with a reset, as a client that vanishes.
    void Abort();

  private:
    bool Fill(std::size_t n);

    int fd_ = -1;
    int status_ = 0;
    std::string head_;
    std::string buffer_;
};

}  // namespace vesk::test
