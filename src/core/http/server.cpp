#include "core/http/server.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http.hpp>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <functional>
#include <iostream>
#include <list>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/http/path.hpp"
#include "core/http/router.hpp"
#include "core/http/upgrade.hpp"
#include "core/log.hpp"

namespace vesk::core::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

namespace {

constexpr std::uint32_t kHeaderLimit = 1 << 20;
constexpr std::string_view kDefaultContentType = "text/plain; charset=utf-8";
/// After a refusal the rest of the request is read and dropped for at most this long, so that
/// the client sees the answer rather than a reset.
constexpr std::chrono::milliseconds kLingerTime{2000};
/// A handler thread with nothing to do for this long ends.
constexpr std::chrono::seconds kIdleThreadLife{30};

/// Error text in the lower-case form of the system's messages.
std::string ErrorText(const error_code& ec) {
    std::string text = ec.message();
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' && (text.size() < 2 || !(text[1] >= 'A' && text[1] <= 'Z'))) {
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    }
    return text;
}

bool IsTemporaryAcceptError(const error_code& ec) {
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

/// Threads that run handlers: a task goes to an idle thread when there is one, else to a new
/// thread; a thread that stays idle for a while ends. Long tasks (WebSocket sessions) never keep
/// others waiting.
class HandlerThreads {
  public:
    ~HandlerThreads() { Shutdown(); }

    /// Runs the task on a thread of the set; false when no thread could be started for it.
    bool Submit(std::function<void()> task) {
        std::unique_lock lock(mu_);
        if (stopping_) return false;
        ReapLocked();
        queue_.push_back(std::move(task));
        if (idle_ >= queue_.size()) {
            cv_.notify_one();
            return true;
        }
        try {
            threads_.emplace_back();
            auto it = std::prev(threads_.end());
            *it = std::thread([this, it] { Work(it); });
        } catch (const std::system_error&) {
            threads_.pop_back();
            queue_.pop_back();
            return false;
        }
        return true;
    }

    /// Waits for the running tasks to end and joins every thread; queued tasks still run.
    void Shutdown() {
        std::list<std::thread> all;
        {
            std::unique_lock lock(mu_);
            stopping_ = true;
            cv_.notify_all();
            all.splice(all.end(), threads_);
            all.splice(all.end(), ended_);
        }
        for (auto& t : all) {
            if (t.joinable()) t.join();
        }
    }

  private:
    using Slot = std::list<std::thread>::iterator;

    void Work(Slot self) {
        std::unique_lock lock(mu_);
        for (;;) {
            if (queue_.empty()) {
                if (stopping_) break;
                ++idle_;
                const bool woken = cv_.wait_for(lock, kIdleThreadLife, [&] { return stopping_ || !queue_.empty(); });
                --idle_;
                if (!woken) break;
                continue;
            }
            auto task = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            task();
            task = nullptr;
            lock.lock();
        }
        // An ending thread is joined by the next Submit or by Shutdown; after Shutdown took the
        // list, the thread object has moved and is joined there.
        if (!stopping_) ended_.splice(ended_.end(), threads_, self);
    }

    void ReapLocked() {
        for (auto& t : ended_) {
            if (t.joinable()) t.join();
        }
        ended_.clear();
    }

    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> queue_;
    std::list<std::thread> threads_;
    std::list<std::thread> ended_;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

}  // namespace

struct Listener::Impl {
    struct Conn;

    Impl(const Router& r, const HttpLimits& l) : router(r), limits(l) {}

    void Accept();
    void OnAccept(const error_code& ec, tcp::socket socket);
    /// Records a refused connection, at most one line a second with the count since the last.
    void NoteRefusedConnection(std::size_t open);

    const Router& router;
    const HttpLimits limits;
    asio::io_context ioc;
    tcp::acceptor acceptor{asio::make_strand(ioc)};
    std::string address;
    HandlerThreads handlers;

    mutable std::mutex mu;
    std::condition_variable cv;
    bool stopping = false;
    bool running = false;
    bool failed = false;
    std::string failure;
    std::unordered_map<Conn*, std::weak_ptr<Conn>> conns;
    std::vector<std::thread> io_threads;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    asio::steady_timer accept_backoff{acceptor.get_executor()};
    std::chrono::milliseconds backoff{0};

    std::mutex refused_mu;
    std::chrono::steady_clock::time_point refused_logged{};
    std::size_t refused_since = 0;
};

/// One connection. Its socket, timer and every step of reading and writing run on its strand;
/// only a handler (and an upgraded connection's session) runs on a handler thread, while no
/// operation of the strand is pending.
struct Listener::Impl::Conn : std::enable_shared_from_this<Conn> {
    Conn(Impl& impl, tcp::socket s) : im(impl), socket(std::move(s)), timer(socket.get_executor()) {
        error_code ec;
        const auto ep = socket.remote_endpoint(ec);
        if (!ec) remote = ep.address().to_string() + ":" + std::to_string(ep.port());
    }
    ~Conn() {
        Close();
        std::lock_guard lock(im.mu);
        im.conns.erase(this);
        im.cv.notify_all();
    }

    void Start() { ReadHead(true); }

    /// Ends the connection's pending operations (from any thread); the socket stays open until
    /// Close.
    void Interrupt() {
        std::lock_guard lock(fd_mu);
        if (!closed) ::shutdown(socket.native_handle(), SHUT_RDWR);
    }

    void Close() {
        std::lock_guard lock(fd_mu);
        if (closed) return;
        closed = true;
        ++deadline_gen;
        timer.cancel();
        error_code ignored;
        socket.shutdown(tcp::socket::shutdown_both, ignored);
        socket.close(ignored);
    }

    void Arm(std::chrono::milliseconds limit) {
        const auto gen = ++deadline_gen;
        timer.expires_after(limit);
        timer.async_wait([self = shared_from_this(), gen](const error_code& ec) {
            if (ec || gen != self->deadline_gen) return;
            self->timed_out = true;
            self->Interrupt();
        });
    }
    void Disarm() {
        ++deadline_gen;
        timer.cancel();
    }

    void ReadHead(bool first) {
        if (buffer.size() > 0 || first) {
            Arm(im.limits.header_timeout);
            ReadHeader();
            return;
        }
        // Between requests: wait for the first byte of the next one.
        Arm(im.limits.keepalive_timeout);
        socket.async_wait(tcp::socket::wait_read, [self = shared_from_this()](const error_code& ec) {
            if (ec || self->timed_out) return self->Close();
            self->Arm(self->im.limits.header_timeout);
            self->ReadHeader();
        });
    }

    void ReadHeader() {
        parser.emplace();
        parser->header_limit(kHeaderLimit);
        parser->body_limit(im.limits.max_body);
        bhttp::async_read_header(socket, buffer, *parser,
                                 [self = shared_from_this()](const error_code& ec, std::size_t) { self->OnHead(ec); });
    }

    void OnHead(const error_code& ec) {
        if (timed_out) return Close();
        if (ec == bhttp::error::header_limit) {
            return Refuse(431, "431 Request Header Fields Too Large");
        }
        if (ec == bhttp::error::body_limit) return RefuseBody();
        if (ec) {
            if (ec.category() == make_error_code(bhttp::error::bad_target).category() &&
                ec != bhttp::error::end_of_stream && ec != bhttp::error::partial_message) {
                return Refuse(400, "400 Bad Request");
            }
            return Close();
        }
        auto& req = parser->get();
        if (req.version() >= 11 && IEquals(View(req[bhttp::field::expect]), "100-continue")) {
            static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
            asio::async_write(socket, asio::buffer(kContinue.data(), kContinue.size()),
                              [self = shared_from_this()](const error_code& wec, std::size_t) {
                                  if (wec || self->timed_out) return self->Close();
                                  self->ReadBody();
                              });
            return;
        }
        ReadBody();
    }

    void ReadBody() {
        if (parser->is_done()) return Dispatch();
        Arm(im.limits.body_timeout);
        bhttp::async_read(socket, buffer, *parser, [self = shared_from_this()](const error_code& ec, std::size_t) {
            if (self->timed_out) return self->Close();
            if (ec == bhttp::error::body_limit) return self->RefuseBody();
            if (ec) return self->Close();  // cut off
            self->Dispatch();
        });
    }

    /// The body is over the limit (by its length, or as its chunks arrive): 413, and the
    /// connection ends.
    void RefuseBody() {
        const auto& req = parser->get();
        im.router.log().Error("request body over max_body (%v bytes) refused: %v %v from %v", im.limits.max_body,
                              std::string(req.method_string()), std::string(req.target()), remote);
        Refuse(413, "413 Payload Too Large");
    }

    /// Answers a status line with a short text and closes the connection after a short linger.
    void Refuse(int status, std::string_view text) {
        Disarm();
        auto res = std::make_shared<bhttp::response<bhttp::string_body>>(static_cast<bhttp::status>(status), 11);
        res->set(bhttp::field::content_type, std::string(kDefaultContentType));
        res->set(bhttp::field::date, FormatHttpDate(std::time(nullptr)));
        res->set(bhttp::field::connection, "close");
        res->body() = std::string(text);
        res->prepare_payload();
        Arm(im.limits.body_timeout);
        bhttp::async_write(socket, *res, [self = shared_from_this(), res](const error_code& ec, std::size_t) {
            if (ec || self->timed_out) return self->Close();
            self->Linger();
        });
    }

    void Linger() {
        error_code ignored;
        socket.shutdown(tcp::socket::shutdown_send, ignored);
        Arm(std::min(kLingerTime, im.limits.body_timeout));
        Drain();
    }

    void Drain() {
        socket.async_read_some(asio::buffer(drain), [self = shared_from_this()](const error_code& ec, std::size_t) {
            if (ec || self->timed_out) return self->Close();
            self->Drain();
        });
    }

    void Dispatch() {
        Disarm();
        auto self = shared_from_this();
        auto& breq = parser->get();
        req = Request{};
        req.method = std::string(breq.method_string());
        req.target = std::string(breq.target());
        std::string_view raw_path;
        std::string_view query;
        std::optional<std::string> path;
        if (SplitTarget(req.target, raw_path, query)) path = PercentDecode(raw_path);
        if (!path) return Refuse(400, "400 Bad Request");
        req.path = std::move(*path);
        req.query = std::string(query);
        for (const auto& field : breq) {
            req.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
        }
        version = breq.version();
        keep_alive = breq.keep_alive();

        const Match match = im.router.Route(req.path);
        resp = Response{};
        if (match.upgrade) {
            const UpgradeHandler* handler = match.upgrade;
            if (!im.handlers.Submit([self, handler] { self->RunUpgrade(*handler); })) Close();
            return;
        }
        req.body = std::move(breq.body());
        if (!match.redirect.empty()) {
            std::string location = EscapePath(match.redirect);
            if (!req.query.empty()) location += "?" + req.query;
            resp.status = 301;
            resp.headers.emplace_back("Location", location);
            if (req.method == "GET" || req.method == "HEAD") {
                resp.headers.emplace_back("Content-Type", "text/html; charset=utf-8");
                resp.body = "<a href=\"" + HtmlEscape(location) + "\">Moved Permanently</a>.\n\n";
            }
            return Write();
        }
        if (!match.handler) {
            resp.status = 404;
            resp.headers.emplace_back("Content-Type", std::string(kDefaultContentType));
            resp.headers.emplace_back("X-Content-Type-Options", "nosniff");
            resp.body = "404 page not found\n";
            return Write();
        }
        const Handler* handler = match.handler;
        if (match.quick) return RunHandler(*handler);
        if (!im.handlers.Submit([self, handler] { self->RunHandler(*handler); })) Close();
    }

    /// On a handler thread (or on the strand, for a quick handler).
    void RunHandler(const Handler& handler) {
        bool answer = false;
        try {
            handler(req, resp);
            answer = !resp.close_without_answer;
        } catch (const std::exception& e) {
            std::cerr << "http: panic serving " << remote << ": " << e.what() << std::endl;
        } catch (...) {
            std::cerr << "http: panic serving " << remote << ": unknown fault" << std::endl;
        }
        auto self = shared_from_this();
        if (answer && resp.file && !HasNoBody(resp.status)) {
            // A file is streamed from here: no operation of the strand is pending meanwhile.
            const bool keep = SendFile();
            asio::post(socket.get_executor(), [self, keep] { keep ? self->ReadHead(false) : self->Close(); });
            return;
        }
        asio::post(socket.get_executor(), [self, answer] { answer ? self->Write() : self->Close(); });
    }

    /// Writes the head and the file's bytes; true when the connection goes on.
    bool SendFile() {
        bhttp::response<bhttp::empty_body> res{static_cast<bhttp::status>(resp.status), version};
        const bool has_type = SetHeaders(res, resp, keep_alive);
        if (!has_type && resp.file->size() > 0) res.set(bhttp::field::content_type, std::string(kDefaultContentType));
        res.content_length(resp.file->size());
        bhttp::response_serializer<bhttp::empty_body> sr{res};
        error_code ec;
        bhttp::write_header(socket, sr, ec);
        if (ec) return false;
        if (req.method != "HEAD" && !SendFileBody(socket, *resp.file)) return false;
        const bool keep = res.keep_alive();
        resp = Response{};
        req = Request{};
        parser.reset();
        return keep;
    }

    /// On a handler thread: the upgraded connection is served synchronously until it ends.
    void RunUpgrade(const UpgradeHandler& handler) {
        try {
            UpgradeContext ctx{socket, parser->get(), buffer, im.limits.ws_command_timeout};
            handler(req, ctx);
        } catch (const std::exception& e) {
            std::cerr << "http: panic serving " << remote << ": " << e.what() << std::endl;
        } catch (...) {
            std::cerr << "http: panic serving " << remote << ": unknown fault" << std::endl;
        }
        auto self = shared_from_this();
        asio::post(socket.get_executor(), [self] { self->Close(); });
    }

    void Write() {
        auto res =
            std::make_shared<bhttp::response<bhttp::string_body>>(static_cast<bhttp::status>(resp.status), version);
        const bool has_type = SetHeaders(*res, resp, keep_alive);
        if (HasNoBody(resp.status)) {
            resp.body.clear();
        } else {
            if (!has_type && !resp.body.empty()) res->set(bhttp::field::content_type, std::string(kDefaultContentType));
            res->content_length(resp.body.size());
            if (req.method != "HEAD") res->body() = std::move(resp.body);
        }
        resp = Response{};
        req = Request{};
        parser.reset();
        bhttp::async_write(socket, *res, [self = shared_from_this(), res](const error_code& ec, std::size_t) {
            if (ec || self->timed_out || !res->keep_alive()) return self->Close();
            self->ReadHead(false);
        });
    }

    Impl& im;
    tcp::socket socket;
    asio::steady_timer timer;
    std::string remote;
    beast::flat_buffer buffer;
    std::optional<bhttp::request_parser<bhttp::string_body>> parser;
    Request req;
    Response resp;
    unsigned version = 11;
    bool keep_alive = true;
    std::atomic<std::uint64_t> deadline_gen{0};
    std::atomic<bool> timed_out{false};
    std::mutex fd_mu;
    bool closed = false;
    char drain[4096];
};

void Listener::Impl::Accept() {
    acceptor.async_accept(asio::make_strand(ioc),
                          [this](const error_code& ec, tcp::socket socket) { OnAccept(ec, std::move(socket)); });
}

void Listener::Impl::OnAccept(const error_code& ec, tcp::socket socket) {
    std::unique_lock lock(mu);
    if (stopping || failed) {
        error_code ignored;
        socket.close(ignored);
        return;
    }
    if (ec) {
        if (!IsTemporaryAcceptError(ec)) {
            failed = true;
            failure = "accept tcp " + address + ": " + ErrorText(ec);
            cv.notify_all();
            return;
        }
        lock.unlock();
        // Out of descriptors or memory for a moment: accepting slows down.
        backoff = backoff.count() == 0 ? std::chrono::milliseconds(5)
                                       : std::min(backoff * 2, std::chrono::milliseconds(1000));
        accept_backoff.expires_after(backoff);
        accept_backoff.async_wait([this](const error_code&) { Accept(); });
        return;
    }
    backoff = std::chrono::milliseconds(0);
    const std::size_t open = conns.size();
    if (open >= limits.max_connections) {
        lock.unlock();
        error_code ignored;
        socket.close(ignored);
        NoteRefusedConnection(open);
        Accept();
        return;
    }
    auto conn = std::make_shared<Conn>(*this, std::move(socket));
    conns.emplace(conn.get(), conn);
    lock.unlock();
    asio::dispatch(conn->socket.get_executor(), [conn] { conn->Start(); });
    Accept();
}

void Listener::Impl::NoteRefusedConnection(std::size_t open) {
    std::lock_guard lock(refused_mu);
    ++refused_since;
    const auto now = std::chrono::steady_clock::now();
    if (refused_logged != std::chrono::steady_clock::time_point{} && now - refused_logged < std::chrono::seconds(1)) {
        return;
    }
    router.log().Error("connections over max_connections (%v) closed: %v since the last report, %v open on %v",
                       limits.max_connections, refused_since, open, address);
    refused_logged = now;
    refused_since = 0;
}

Listener::Listener(const Router& router, const HttpLimits& limits) : impl_(std::make_unique<Impl>(router, limits)) {}

Listener::~Listener() { Stop(); }

std::string Listener::Listen(const std::string& address, std::uint16_t port) {
    const std::string where = "listen tcp " + address + ":" + std::to_string(port) + ": ";
    error_code ec;
    const auto addr = asio::ip::make_address(address, ec);
    if (ec) return where + ErrorText(ec);
    const tcp::endpoint ep(addr, port);
    auto& acceptor = impl_->acceptor;
    acceptor.open(ep.protocol(), ec);
    if (ec) return where + "socket: " + ErrorText(ec);
    acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    error_code ignored;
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
    error_code ec;
    const auto ep = impl_->acceptor.local_endpoint(ec);
    return ec ? 0 : ep.port();
}

std::size_t Listener::OpenConnections() const {
    std::lock_guard lock(impl_->mu);
    return impl_->conns.size();
}

std::string Listener::Run() {
    auto& im = *impl_;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned io_count = std::clamp(cores / 2, 1u, 4u);
    {
        std::lock_guard lock(im.mu);
        if (im.stopping) return {};
        if (!im.acceptor.is_open()) return "accept: the listener is not open";
        im.running = true;
        im.work.emplace(im.ioc.get_executor());
        // This thread serves too; the others are a help that may fail to start.
        for (unsigned i = 1; i < io_count; ++i) {
            try {
                im.io_threads.emplace_back([&im] { im.ioc.run(); });
            } catch (const std::system_error&) {
                break;
            }
        }
        // Several accepts wait at once, so that connections are taken on several threads.
        for (unsigned i = 0; i <= im.io_threads.size(); ++i) {
            asio::post(im.acceptor.get_executor(), [&im] { im.Accept(); });
        }
    }
    const auto ended = [&im] {
        std::lock_guard lock(im.mu);
        return im.stopping || im.failed;
    };
    while (!ended()) im.ioc.run_for(std::chrono::milliseconds(50));
    std::lock_guard lock(im.mu);
    im.running = false;
    im.cv.notify_all();
    return im.stopping ? std::string() : im.failure;
}

void Listener::Stop() {
    auto& im = *impl_;
    std::vector<std::shared_ptr<Impl::Conn>> open;
    {
        std::unique_lock lock(im.mu);
        im.stopping = true;
        im.cv.notify_all();
        if (im.acceptor.is_open()) ::shutdown(im.acceptor.native_handle(), SHUT_RDWR);
        for (auto& [ptr, weak] : im.conns) {
            if (auto c = weak.lock()) open.push_back(std::move(c));
        }
        im.cv.wait(lock, [&] { return !im.running; });
    }
    for (auto& c : open) c->Interrupt();
    open.clear();
    asio::post(im.acceptor.get_executor(), [&im] {
        error_code ignored;
        im.acceptor.cancel(ignored);
        im.accept_backoff.cancel();
    });
    // Every connection ends once its pending operation fails; a handler still running ends with
    // its own work. This thread helps to run the completions, since Run's thread has returned.
    for (;;) {
        {
            std::unique_lock lock(im.mu);
            if (im.conns.empty()) {
                im.work.reset();
                break;
            }
            for (auto& [ptr, weak] : im.conns) {
                if (auto c = weak.lock()) open.push_back(std::move(c));
            }
        }
        for (auto& c : open) c->Interrupt();
        open.clear();
        im.ioc.poll();
        std::unique_lock lock(im.mu);
        im.cv.wait_for(lock, std::chrono::milliseconds(20), [&] { return im.conns.empty(); });
    }
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(im.mu);
        threads.swap(im.io_threads);
    }
    im.ioc.stop();
    for (auto& t : threads) {
        if (t.joinable()) t.join();
    }
    im.handlers.Shutdown();
    error_code ignored;
    im.acceptor.close(ignored);
}

}  // namespace vesk::core::http
