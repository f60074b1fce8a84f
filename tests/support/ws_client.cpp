/*
 * A small blocking WebSocket client over a raw loopback socket, for tests that need control of
 * single frames. The constructor connects and performs the upgrade, after which SendFrame and Read
 * exchange frames. Input passes through Fill into buffer_, from which the handshake and Read each
 * remove only what they have consumed, so bytes that arrive early wait for the next call. Abort
 * ends the connection without a closing handshake.
 */
#include "support/ws_client.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace vesk::test {
namespace {

constexpr auto kWait = std::chrono::seconds(10);

bool IEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Setting bit 0x20 folds ASCII case: 'H' (0x48) becomes 'h' (0x68), while digits and '-'
        // already have the bit.
        if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
    }
    return true;
}

}  // namespace

int WsClient::Frame::CloseCode() const {
    if (opcode != 8 || payload.size() < 2) return 0;
    // The code is big-endian: bytes 0x03 0xE8 give 1000. The casts keep a byte of 0x80 or more
    // from turning negative where char is signed.
    return (static_cast<unsigned char>(payload[0]) << 8) | static_cast<unsigned char>(payload[1]);
}

WsClient::WsClient(std::uint16_t port, const Headers& extra, const std::string& target) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        throw std::runtime_error("connect to 127.0.0.1:" + std::to_string(port) + " failed");
    }
    std::string req =
        "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
        "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + std::string(kWsExampleKey) +
        "\r\nSec-WebSocket-Version: 13\r\nOrigin: http://localhost\r\n";
    for (const auto& [name, value] : extra) req += name + ": " + value + "\r\n";
    req += "\r\n";
    if (::send(fd_, req.data(), req.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(req.size())) {
        throw std::runtime_error("sending the handshake failed");
    }
    std::size_t end = std::string::npos;
    while ((end = buffer_.find("\r\n\r\n")) == std::string::npos) {
        // Asking for one byte more than is held means waiting for whatever arrives next.
        if (!Fill(buffer_.size() + 1)) throw std::runtime_error("no handshake answer: " + buffer_);
    }
    // Keeps the line end of the last header, which Header relies on to find where that line stops.
    head_ = buffer_.substr(0, end + 2);
    buffer_.erase(0, end + 4);
    // In "HTTP/1.1 101" the status starts at offset 9.
    if (head_.size() > 12) status_ = std::stoi(head_.substr(9, 3));
}

WsClient::~WsClient() {
    if (fd_ >= 0) ::close(fd_);
}

std::string WsClient::Header(std::string_view name) const {
    std::size_t pos = head_.find("\r\n");
    while (pos != std::string::npos && pos + 2 < head_.size()) {
        const std::size_t next = head_.find("\r\n", pos + 2);
        const std::string line = head_.substr(pos + 2, next - pos - 2);
        const auto colon = line.find(':');
        if (colon != std::string::npos && IEquals(line.substr(0, colon), name)) {
            const auto start = line.find_first_not_of(' ', colon + 1);
            return start == std::string::npos ? std::string() : line.substr(start);
        }
        pos = next;
    }
    return {};
}

bool WsClient::Fill(std::size_t n) {
    // One deadline covers all rounds, so a peer that trickles bytes cannot stretch the wait past
    // kWait. False means a timeout, a closed connection or an error; what did arrive stays in
    // buffer_.
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    char chunk[65536];
    while (buffer_.size() < n) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
        if (got <= 0) return false;
        buffer_.append(chunk, static_cast<std::size_t>(got));
    }
    return true;
}

void WsClient::SendFrame(int opcode, std::string_view payload, bool masked) {
    std::string frame;
    // 0x80 is the FIN bit, which marks the frame as the last of its message.
    frame += static_cast<char>(0x80 | opcode);
    const char mask_bit = masked ? static_cast<char>(0x80) : 0;
    if (payload.size() < 126) {
        frame += static_cast<char>(mask_bit | static_cast<char>(payload.size()));
    } else if (payload.size() < 65536) {
        // A length field of 126 announces a 16-bit big-endian length: for 300 bytes the next two
        // are 0x01 and 0x2C.
        frame += static_cast<char>(mask_bit | 126);
        frame += static_cast<char>(payload.size() >> 8);
        frame += static_cast<char>(payload.size() & 0xff);
    } else {
        frame += static_cast<char>(mask_bit | 127);
        for (int shift = 56; shift >= 0; shift -= 8) frame += static_cast<char>((payload.size() >> shift) & 0xff);
    }
    const char key[4] = {0x12, 0x34, 0x56, 0x78};
    if (masked) frame.append(key, 4);
    for (std::size_t i = 0; i < payload.size(); ++i)
        frame += masked ? static_cast<char>(payload[i] ^ key[i % 4]) : payload[i];
    ::send(fd_, frame.data(), frame.size(), MSG_NOSIGNAL);
}

WsClient::Frame WsClient::Read() {
    Frame f;
    // Nothing leaves buffer_ until the whole frame is here, so a Read that times out returns a
    // default Frame and a later one starts again at the same header.
    if (!Fill(2)) return f;
    const auto b0 = static_cast<unsigned char>(buffer_[0]);
    const auto b1 = static_cast<unsigned char>(buffer_[1]);
    std::size_t header = 2;
    std::uint64_t length = b1 & 0x7f;
    if (length == 126) {
        header = 4;
        if (!Fill(header)) return f;
        length = (static_cast<unsigned char>(buffer_[2]) << 8) | static_cast<unsigned char>(buffer_[3]);
    } else if (length == 127) {
        header = 10;
        if (!Fill(header)) return f;
        length = 0;
        for (int i = 2; i < 10; ++i) length = (length << 8) | static_cast<unsigned char>(buffer_[i]);
    }
    if (b1 & 0x80) throw std::runtime_error("the server masked a frame");
    if (!(b0 & 0x80)) throw std::runtime_error("the server fragmented a message");
    if (!Fill(header + length)) return f;
    f.opcode = b0 & 0x0f;
    f.payload = buffer_.substr(header, length);
    buffer_.erase(0, header + length);
    return f;
}

void WsClient::Abort() {
    // Lingering for zero seconds makes close reset the connection instead of ending it in the
    // normal way.
    linger l{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::close(fd_);
    // Keeps the destructor from closing the descriptor a second time.
    fd_ = -1;
}

}  // namespace vesk::test
