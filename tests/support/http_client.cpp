/*
 * Talks to a server on the loopback address in two ways. HttpCall sends one request through Beast
 * and turns the parsed answer into an HttpReply, while RawConnection writes and reads plain bytes
 * on its own socket. Both reads of a RawConnection append to one buffer that is never trimmed, so
 * each returns all bytes read since the connect.
 */
#include "support/http_client.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cerrno>
#include <stdexcept>

namespace vesk::test {

namespace asio = boost::asio;
namespace bhttp = boost::beast::http;

namespace {
void SetTimeouts(int fd) {
    timeval tv{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}
}  // namespace

std::string HttpReply::Header(std::string_view name) const {
    for (const auto& [k, v] : headers) {
        if (boost::beast::iequals(k, boost::beast::string_view(name.data(), name.size()))) return v;
    }
    return {};
}

HttpReply HttpCall(std::uint16_t port, const std::string& method, const std::string& target, const std::string& body,
                   const Headers& headers) {
    asio::io_context ioc;
    asio::ip::tcp::socket socket(ioc);
    socket.connect({asio::ip::make_address("127.0.0.1"), port});
    SetTimeouts(socket.native_handle());
    bhttp::request<bhttp::string_body> req;
    req.method_string(method);
    req.target(target);
    req.version(11);
    req.set(bhttp::field::host, "127.0.0.1:" + std::to_string(port));
    // set() replaces a field of the same name, so a caller's Host wins over the one above and a
    // repeated name keeps its last value.
    for (const auto& [k, v] : headers) req.set(k, v);
    req.body() = body;
    // Has to follow the body, whose size it uses for the length field.
    req.prepare_payload();
    bhttp::write(socket, req);

    HttpReply reply;
    boost::beast::flat_buffer buffer;
    bhttp::response_parser<bhttp::string_body> parser;
    parser.body_limit(1ull << 30);
    // An answer to HEAD may state a length but has no body; without the skip the parser would wait
    // for those bytes.
    if (method == "HEAD") parser.skip(true);
    boost::beast::error_code ec;
    bhttp::read(socket, buffer, parser, ec);
    if (ec) return reply;
    auto& res = parser.get();
    reply.status = static_cast<int>(res.result_int());
    for (const auto& field : res)
        reply.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    reply.body = std::move(res.body());
    return reply;
}

RawConnection::RawConnection(std::uint16_t port, const std::string& from) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ >= 0 && !from.empty()) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        if (::inet_pton(AF_INET, from.c_str(), &local.sin_addr) != 1 ||
            ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            ::close(fd_);
            throw std::runtime_error("bind to " + from + " failed");
        }
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        throw std::runtime_error("connect to 127.0.0.1:" + std::to_string(port) + " failed");
    }
    SetTimeouts(fd_);
}

RawConnection::~RawConnection() {
    if (fd_ >= 0) ::close(fd_);
}

void RawConnection::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        // send() may take fewer bytes than offered, so the loop goes on with the rest.
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would
        // end the process.
        const auto n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

void RawConnection::CloseWrite() { ::shutdown(fd_, SHUT_WR); }

std::string RawConnection::ReadUntil(std::string_view marker) {
    char buf[65536];
    // The search covers bytes from earlier reads too: a marker that has already arrived returns at
    // once, without a recv.
    while (received_.find(marker) == std::string::npos) {
        const auto n = ::recv(fd_, buf, sizeof buf, 0);
        // 0 is the peer's orderly close, and an error such as ECONNRESET counts as a close too; a
        // timeout (EAGAIN or EWOULDBLOCK) or EINTR ends the read with the flag unchanged.
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) peer_closed_ = true;
        if (n <= 0) break;
        received_.append(buf, static_cast<size_t>(n));
    }
    return received_;
}

std::string RawConnection::ReadAll() {
    char buf[65536];
    for (;;) {
        const auto n = ::recv(fd_, buf, sizeof buf, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) peer_closed_ = true;
        if (n <= 0) break;
        received_.append(buf, static_cast<size_t>(n));
    }
    return received_;
}

std::string RawExchange(std::uint16_t port, std::string_view bytes) {
    RawConnection conn(port);
    conn.Send(bytes);
    return conn.ReadAll();
}

}  // namespace vesk::test
