#include "core/http/server.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http.hpp>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <iostream>
#include <list>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "core/http/path.hpp"
#include "core/http/router.hpp"
#include "core/http/upgrade.hpp"

namespace vesk::core::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {

constexpr std::uint64_t kBodyLimit = std::uint64_t{64} << 20;
constexpr std::uint32_t kHeaderLimit = 1 << 20;
constexpr std::string_view kDefaultContentType = "text/plain; charset=utf-8";

/// Error text in the lower-case form of the system's messages.
std::string ErrorText(const boost::system::error_code& ec) {
    std::string text = ec.message();
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' && (text.size() < 2 || !(text[1] >= 'A' && text[1] <= 'Z'))) {
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    }
    return text;
}

bool IsTemporaryAcceptError(const boost::system::error_code& ec) {
    switch (ec.value()) {
        case EMFILE:
        case ENFILE:
        case ENOBUFS:
        case ENOMEM:
        case ECONNABORTED:
        case EINTR:
        case EPROTO:
        case EAGAIN:
            return ec.category() == boost::system::system_category();
        default:
            return false;
    }
}

void WriteRaw(tcp::socket& socket, std::string_view text) {
    boost::system::error_code ec;
    asio::write(socket, asio::buffer(text.data(), text.size()), ec);
}

struct Conn {
    explicit Conn(asio::io_context& ioc) : socket(ioc) {}
    tcp::socket socket;
    std::thread thread;
    bool done = false;
};

bool IEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
    }
    return true;
}

std::string_view View(beast::string_view s) { return {s.data(), s.size()}; }

bool HasNoBody(int status) { return (status >= 100 && status < 200) || status == 204 || status == 304; }

/// The path and the query of a request target; false when the target is not a path.
bool SplitTarget(std::string_view target, std::string_view& path, std::string_view& query) {
    for (const std::string_view scheme : {"http://", "https://"}) {
        if (target.size() >= scheme.size() && IEquals(target.substr(0, scheme.size()), scheme)) {
            const auto slash = target.find('/', scheme.size());
            target = slash == std::string_view::npos ? std::string_view("/") : target.substr(slash);
            break;
        }
    }
    const auto mark = target.find('?');
    path = target.substr(0, mark);
    query = mark == std::string_view::npos ? std::string_view() : target.substr(mark + 1);
    return !path.empty() && path.front() == '/';
}

/// The handler's headers, a Date unless it gave one, and keep-alive; true when it named a
/// Content-Type.
template <class Body>
bool SetHeaders(bhttp::response<Body>& res, const Response& resp, bool keep_alive) {
    bool has_type = false;
    for (const auto& [name, value] : resp.headers) {
        has_type = has_type || IEquals(name, "Content-Type");
        res.insert(name, value);
    }
    if (res.find(bhttp::field::date) == res.end()) res.set(bhttp::field::date, FormatHttpDate(std::time(nullptr)));
    res.keep_alive(keep_alive);
    return has_type;
}

/// Writes the file's bytes in chunks. False when the connection must end: the peer went away, or
/// the file could not give the length announced (it shrank or a read failed).
bool SendFileBody(tcp::socket& socket, const BodyFile& file) {
    constexpr std::size_t kChunk = 256 * 1024;
    std::vector<char> buf(static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, file.size())));
    std::uint64_t sent = 0;
    while (sent < file.size()) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(buf.size(), file.size() - sent));
        const ssize_t n = ::pread(file.fd(), buf.data(), want, static_cast<off_t>(sent));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        boost::system::error_code ec;
        asio::write(socket, asio::buffer(buf.data(), static_cast<std::size_t>(n)), ec);
        if (ec) return false;
        sent += static_cast<std::uint64_t>(n);
    }
    return true;
}

}  // namespace

struct Listener::Impl {
    explicit Impl(const Router& r) : router(r) {}

    /// Serves one connection on its own thread until it ends, then closes it.
    void Serve(Conn& conn);
    void Session(Conn& conn);
    /// Joins the threads of connections that ended; called with `mu` held.
    void Reap();

    const Router& router;
    asio::io_context ioc;
    tcp::acceptor acceptor{ioc};
    std::string address;
    std::mutex mu;
    std::condition_variable cv;
    bool stopping = false;
    bool running = false;
    std::list<std::unique_ptr<Conn>> conns;
};

void Listener::Impl::Reap() {
    for (auto it = conns.begin(); it != conns.end();) {
        if ((*it)->done) {
            if ((*it)->thread.joinable()) (*it)->thread.join();
            it = conns.erase(it);
        } else {
            ++it;
        }
    }
}

void Listener::Impl::Serve(Conn& conn) {
    std::string remote;
    {
        boost::system::error_code ec;
        const auto ep = conn.socket.remote_endpoint(ec);
        if (!ec) remote = ep.address().to_string() + ":" + std::to_string(ep.port());
    }
    try {
        Session(conn);
    } catch (const std::exception& e) {
        std::cerr << "http: panic serving " << remote << ": " << e.what() << std::endl;
    } catch (...) {
        std::cerr << "http: panic serving " << remote << ": unknown fault" << std::endl;
    }
    std::lock_guard lock(mu);
    boost::system::error_code ignored;
    conn.socket.shutdown(tcp::socket::shutdown_both, ignored);
    conn.socket.close(ignored);
    conn.done = true;
}

void Listener::Impl::Session(Conn& conn) {
    beast::flat_buffer buffer;
    for (;;) {
        bhttp::request_parser<bhttp::string_body> parser;
        parser.header_limit(kHeaderLimit);
        parser.body_limit(kBodyLimit);
        beast::error_code ec;
        bhttp::read_header(conn.socket, buffer, parser, ec);
        if (ec == bhttp::error::header_limit) {
            WriteRaw(conn.socket,
                     "HTTP/1.1 431 Request Header Fields Too Large\r\nContent-Type: text/plain; charset=utf-8\r\n"
                     "Connection: close\r\n\r\n431 Request Header Fields Too Large");
            return;
        }
        if (ec) {
            if (ec.category() == make_error_code(bhttp::error::bad_target).category() &&
                ec != bhttp::error::end_of_stream && ec != bhttp::error::partial_message &&
                ec != bhttp::error::body_limit) {
                WriteRaw(conn.socket,
                         "HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain; charset=utf-8\r\n"
                         "Connection: close\r\n\r\n400 Bad Request");
            }
            return;
        }
        auto& breq = parser.get();
        if (breq.version() >= 11 && IEquals(View(breq[bhttp::field::expect]), "100-continue")) {
            WriteRaw(conn.socket, "HTTP/1.1 100 Continue\r\n\r\n");
        }
        if (!parser.is_done()) {
            bhttp::read(conn.socket, buffer, parser, ec);
            if (ec) return;  // the body was cut off or is over the limit: the connection ends
        }

        Request req;
        req.method = std::string(breq.method_string());
        req.target = std::string(breq.target());
        std::string_view raw_path;
        std::string_view query;
        std::optional<std::string> path;
        if (SplitTarget(req.target, raw_path, query)) path = PercentDecode(raw_path);
        if (!path) {
            WriteRaw(conn.socket,
                     "HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain; charset=utf-8\r\n"
                     "Connection: close\r\n\r\n400 Bad Request");
            return;
        }
        req.path = std::move(*path);
        req.query = std::string(query);
        for (const auto& field : breq) {
            req.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
        }

        const Match match = router.Route(req.path);
        if (match.upgrade) {
            UpgradeContext ctx{conn.socket, breq, buffer};
            (*match.upgrade)(req, ctx);
            return;
        }
        req.body = std::move(breq.body());

        Response resp;
        if (!match.redirect.empty()) {
            std::string location = EscapePath(match.redirect);
            if (!req.query.empty()) location += "?" + req.query;
            resp.status = 301;
            resp.headers.emplace_back("Location", location);
            if (req.method == "GET" || req.method == "HEAD") {
                resp.headers.emplace_back("Content-Type", "text/html; charset=utf-8");
                resp.body = "<a href=\"" + HtmlEscape(location) + "\">Moved Permanently</a>.\n\n";
            }
        } else if (match.handler) {
            (*match.handler)(req, resp);
            if (resp.close_without_answer) return;
        } else {
            resp.status = 404;
            resp.headers.emplace_back("Content-Type", std::string(kDefaultContentType));
            resp.headers.emplace_back("X-Content-Type-Options", "nosniff");
            resp.body = "404 page not found\n";
        }

        if (resp.file && !HasNoBody(resp.status)) {
            bhttp::response<bhttp::empty_body> res{static_cast<bhttp::status>(resp.status), breq.version()};
            const bool has_type = SetHeaders(res, resp, breq.keep_alive());
            if (!has_type && resp.file->size() > 0) {
                res.set(bhttp::field::content_type, std::string(kDefaultContentType));
            }
            res.content_length(resp.file->size());
            bhttp::response_serializer<bhttp::empty_body> sr{res};
            bhttp::write_header(conn.socket, sr, ec);
            if (ec) return;
            if (req.method != "HEAD" && !SendFileBody(conn.socket, *resp.file)) return;
            if (!res.keep_alive()) return;
            continue;
        }

        bhttp::response<bhttp::string_body> res{static_cast<bhttp::status>(resp.status), breq.version()};
        const bool has_type = SetHeaders(res, resp, breq.keep_alive());
        if (HasNoBody(resp.status)) {
            resp.body.clear();
        } else {
            if (!has_type && !resp.body.empty()) res.set(bhttp::field::content_type, std::string(kDefaultContentType));
            res.content_length(resp.body.size());
            if (req.method != "HEAD") res.body() = std::move(resp.body);
        }
        bhttp::write(conn.socket, res, ec);
        if (ec || !res.keep_alive()) return;
    }
}

Listener::Listener(const Router& router) : impl_(std::make_unique<Impl>(router)) {}

Listener::~Listener() { Stop(); }

std::string Listener::Listen(const std::string& address, std::uint16_t port) {
    const std::string where = "listen tcp " + address + ":" + std::to_string(port) + ": ";
    boost::system::error_code ec;
    const auto addr = asio::ip::make_address(address, ec);
    if (ec) return where + ErrorText(ec);
    const tcp::endpoint ep(addr, port);
    auto& acceptor = impl_->acceptor;
    acceptor.open(ep.protocol(), ec);
    if (ec) return where + "socket: " + ErrorText(ec);
    acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    boost::system::error_code ignored;
    acceptor.bind(ep, ec);
    if (ec) {
        acceptor.close(ignored);
        return where + "bind: " + ErrorText(ec);
    }
    acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        acceptor.close(ignored);
        return where + "listen: " + ErrorText(ec);
    }
    impl_->address = address + ":" + std::to_string(Port());
    return {};
}

std::uint16_t Listener::Port() const {
    boost::system::error_code ec;
    const auto ep = impl_->acceptor.local_endpoint(ec);
    return ec ? 0 : ep.port();
}

std::string Listener::Run() {
    auto& im = *impl_;
    {
        std::lock_guard lock(im.mu);
        if (im.stopping) return {};
        if (!im.acceptor.is_open()) return "accept: the listener is not open";
        im.running = true;
    }
    std::string result;
    auto backoff = std::chrono::milliseconds(0);
    for (;;) {
        auto conn = std::make_unique<Conn>(im.ioc);
        boost::system::error_code ec;
        im.acceptor.accept(conn->socket, ec);
        std::unique_lock lock(im.mu);
        if (im.stopping) {
            boost::system::error_code ignored;
            conn->socket.close(ignored);
            break;
        }
        if (ec) {
            if (!IsTemporaryAcceptError(ec)) {
                result = "accept tcp " + im.address + ": " + ErrorText(ec);
                break;
            }
            lock.unlock();
            backoff = backoff.count() == 0 ? std::chrono::milliseconds(5)
                                           : std::min(backoff * 2, std::chrono::milliseconds(1000));
            std::this_thread::sleep_for(backoff);
            continue;
        }
        im.Reap();
        Conn* c = conn.get();
        im.conns.push_back(std::move(conn));
        try {
            c->thread = std::thread([&im, c] { im.Serve(*c); });
        } catch (const std::system_error&) {
            // No thread to serve it (the system's limit is reached): the connection is closed
            // unanswered and accepting slows down as after a temporary accept error.
            im.conns.pop_back();
            lock.unlock();
            backoff = backoff.count() == 0 ? std::chrono::milliseconds(5)
                                           : std::min(backoff * 2, std::chrono::milliseconds(1000));
            std::this_thread::sleep_for(backoff);
            continue;
        }
        backoff = std::chrono::milliseconds(0);
    }
    std::lock_guard lock(im.mu);
    im.running = false;
    im.cv.notify_all();
    return result;
}

void Listener::Stop() {
    auto& im = *impl_;
    std::list<std::unique_ptr<Conn>> conns;
    {
        std::unique_lock lock(im.mu);
        im.stopping = true;
        if (im.acceptor.is_open()) ::shutdown(im.acceptor.native_handle(), SHUT_RDWR);
        for (auto& c : im.conns) {
            if (!c->done && c->socket.is_open()) ::shutdown(c->socket.native_handle(), SHUT_RDWR);
        }
        im.cv.wait(lock, [&] { return !im.running; });
        conns = std::move(im.conns);
        im.conns.clear();
    }
    for (auto& c : conns) {
        if (c->thread.joinable()) c->thread.join();
    }
    boost::system::error_code ignored;
    im.acceptor.close(ignored);
}

}  // namespace vesk::core::http
