#include "core/http/server.hpp"

#include <sched.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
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
#include <limits>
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

using SteadyClock = std::chrono::steady_clock;
constexpr std::int64_t kNoDeadline = std::numeric_limits<std::int64_t>::max();
/// Bytes read at a time while a request's head arrives; an idle connection keeps a buffer this
/// small.
constexpr std::size_t kHeadReadSize = 2048;
/// Bytes read at a time once the buffer has grown (bodies, large heads).
constexpr std::size_t kMaxReadSize = 64 * 1024;
/// A buffer larger than this is given back once the connection waits for its next request.
constexpr std::size_t kKeptBufferSize = 8 * 1024;
/// Bytes of a file answer read and written at a time.
constexpr std::size_t kFileChunk = 256 * 1024;

using ReusePort = asio::detail::socket_option::boolean<SOL_SOCKET, SO_REUSEPORT>;

std::int64_t NowNs() { return SteadyClock::now().time_since_epoch().count(); }

std::int64_t NsAfter(std::chrono::milliseconds limit) {
    return NowNs() + std::chrono::duration_cast<SteadyClock::duration>(limit).count();
}

/// The Date header's value, made again only when the second changes.
const std::string& CurrentHttpDate() {
    thread_local std::time_t made = -1;
    thread_local std::string text;
    const std::time_t now = std::time(nullptr);
    if (now != made) {
        text = FormatHttpDate(now);
        made = now;
    }
    return text;
}

/// One serving thread per processor the process may run on, at most 8.
unsigned ServingThreads() {
    cpu_set_t set;
    CPU_ZERO(&set);
    const int usable = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
    const unsigned count = usable > 0 ? static_cast<unsigned>(usable) : std::thread::hardware_concurrency();
    return std::clamp(count, 1u, 8u);
}

/// How often each serving thread looks for connections past their time limit: a quarter of the
/// shortest limit, within 5 to 250 ms.
std::chrono::milliseconds SweepInterval(const HttpLimits& limits) {
    const auto shortest = std::min({limits.header_timeout, limits.body_timeout, limits.keepalive_timeout});
    return std::clamp(shortest / 4, std::chrono::milliseconds(5), std::chrono::milliseconds(250));
}

/// Appends the status line and headers of an answer: the handler's headers, a Date unless it gave
/// one, a Content-Type for a body without one and the length (unless the status has no body), and
/// what becomes of the connection.
void AppendHead(std::string& out, const Response& resp, unsigned version, bool keep_alive, std::uint64_t length) {
    out += "HTTP/";
    out += static_cast<char>('0' + version / 10 % 10);
    out += '.';
    out += static_cast<char>('0' + version % 10);
    out += ' ';
    out += std::to_string(resp.status);
    out += ' ';
    out += View(bhttp::obsolete_reason(static_cast<bhttp::status>(resp.status)));
    out += "\r\n";
    bool has_type = false;
    bool has_date = false;
    for (const auto& [name, value] : resp.headers) {
        has_type = has_type || IEquals(name, "Content-Type");
        has_date = has_date || IEquals(name, "Date");
        out.append(name).append(": ").append(value).append("\r\n");
    }
    if (!has_date) out.append("Date: ").append(CurrentHttpDate()).append("\r\n");
    if (!HasNoBody(resp.status)) {
        if (!has_type && length > 0) out.append("Content-Type: ").append(kDefaultContentType).append("\r\n");
        out.append("Content-Length: ").append(std::to_string(length)).append("\r\n");
    }
    if (version >= 11 && !keep_alive) out += "Connection: close\r\n";
    if (version < 11 && keep_alive) out += "Connection: keep-alive\r\n";
    out += "\r\n";
}

}  // namespace

/// The listener serves on a few threads, each with an event loop of its own (no locks between
/// them on the way of a request): each accepts on a listening socket of its own and serves the
/// connections it took, reading them, parsing them and writing their answers. A handler that may
/// block runs on a handler thread and hands the answer back. Time limits are checked by each
/// thread a few times a second against the deadline its connections keep, rather than by a timer
/// per read.
struct Listener::Impl {
    struct Conn;
    struct Worker {
        asio::io_context ioc{1};
        tcp::acceptor acceptor{ioc};
        tcp::endpoint peer;  ///< of the connection being accepted
        asio::steady_timer accept_backoff{ioc};
        std::chrono::milliseconds backoff{0};
        asio::steady_timer sweep{ioc};
        std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
        std::mutex mu;  // guards conns: they end on any thread
        std::unordered_map<Conn*, std::weak_ptr<Conn>> conns;
    };

    Impl(const Router& r, const HttpLimits& l) : router(r), limits(l), sweep_interval(SweepInterval(l)) {
        for (unsigned i = 0; i < ServingThreads(); ++i) workers.push_back(std::make_unique<Worker>());
    }

    void Accept(Worker& w);
    void OnAccept(Worker& w, const error_code& ec, tcp::socket socket);
    void Sweep(Worker& w);
    /// Records a refused connection, at most one line a second with the count since the last.
    void NoteRefusedConnection(std::size_t open);
    /// Every connection open now.
    std::vector<std::shared_ptr<Conn>> OpenConns();

    const Router& router;
    const HttpLimits limits;
    const std::chrono::milliseconds sweep_interval;
    std::vector<std::unique_ptr<Worker>> workers;  ///< the first is run by Run's own thread
    std::string address;
    HandlerThreads handlers;
    std::atomic<std::size_t> open{0};
    std::atomic<bool> stopping{false};
    std::atomic<bool> failed{false};

    mutable std::mutex mu;  // guards the members below
    std::condition_variable cv;
    bool running = false;
    std::string failure;
    std::vector<std::thread> threads;

    std::mutex refused_mu;
    SteadyClock::time_point refused_logged{};
    std::size_t refused_since = 0;
};

/// One connection. Reading, parsing and writing run on its worker's thread; only a handler (and
/// an upgraded connection's session, or a file's bytes) runs on a handler thread, while the
/// worker has no operation of the connection pending.
struct Listener::Impl::Conn : std::enable_shared_from_this<Conn> {
    /// What follows once an answer (or part of one) is written.
    enum class Then { kNextRequest, kBody, kLinger, kClose };

    Conn(Impl& impl, Worker& worker, tcp::socket s, const tcp::endpoint& peer)
        : im(impl), w(worker), socket(std::move(s)), remote(peer) {}
    ~Conn() {
        Close();
        {
            std::lock_guard lock(w.mu);
            w.conns.erase(this);
        }
        if (im.open.fetch_sub(1) == 1 && im.stopping) {
            std::lock_guard lock(im.mu);
            im.cv.notify_all();
        }
    }

    std::string RemoteText() const { return remote.address().to_string() + ":" + std::to_string(remote.port()); }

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
        Disarm();
        error_code ignored;
        socket.shutdown(tcp::socket::shutdown_both, ignored);
        socket.close(ignored);
    }

    /// The current step must end within the limit, or the worker's sweep interrupts it.
    void Arm(std::chrono::milliseconds limit) { deadline.store(NsAfter(limit), std::memory_order_relaxed); }
    void Disarm() { deadline.store(kNoDeadline, std::memory_order_relaxed); }

    /// Prepares for the next request; bytes already read belong to it.
    void ReadRequest(bool first) {
        parser.emplace();
        parser->header_limit(kHeaderLimit);
        parser->body_limit(im.limits.max_body);
        head_done = false;
        waiting = !first && buffer.size() == 0;
        if (waiting) {
            // Between requests: the keep-alive limit runs until the first byte of the next one.
            if (buffer.capacity() > kKeptBufferSize) buffer.shrink_to_fit();
            Arm(im.limits.keepalive_timeout);
            return ReadSome();
        }
        Arm(im.limits.header_timeout);
        Parse();
    }

    void ReadSome() {
        const std::size_t room = buffer.capacity() - buffer.size();
        const std::size_t want = std::clamp(room, kHeadReadSize, kMaxReadSize);
        socket.async_read_some(buffer.prepare(want), [self = shared_from_this()](const error_code& ec, std::size_t n) {
            self->OnRead(ec, n);
        });
    }

    void OnRead(const error_code& ec, std::size_t n) {
        if (ec || timed_out) return Close();  // closed, cut off or past its time
        buffer.commit(n);
        if (waiting) {
            waiting = false;
            Arm(im.limits.header_timeout);
        }
        Parse();
    }

    /// Feeds the parser what the buffer holds, and reads more until the request is whole.
    void Parse() {
        for (;;) {
            if (parser->is_done()) return Dispatch();
            if (buffer.size() == 0) return ReadSome();
            error_code ec;
            const std::size_t used = parser->put(buffer.data(), ec);
            buffer.consume(used);
            if (ec == bhttp::error::need_more) return ReadSome();
            if (ec) return OnParseError(ec);
            if (!head_done && parser->is_header_done()) {
                head_done = true;
                if (!OnHead()) return;
            } else if (used == 0) {
                return ReadSome();
            }
        }
    }

    void OnParseError(const error_code& ec) {
        if (ec == bhttp::error::body_limit) return RefuseBody();
        if (head_done) return Close();  // a body that does not parse
        if (ec == bhttp::error::header_limit) return Refuse(431, "431 Request Header Fields Too Large");
        Refuse(400, "400 Bad Request");
    }

    /// The head is whole: the body's time limit starts, and a client that waits for leave to
    /// send the body gets it. False when the parsing goes on after a write.
    bool OnHead() {
        if (!parser->is_done()) Arm(im.limits.body_timeout);
        const auto& req = parser->get();
        if (req.version() >= 11 && IEquals(View(req[bhttp::field::expect]), "100-continue")) {
            out_head = "HTTP/1.1 100 Continue\r\n\r\n";
            out_body.clear();
            Send(Then::kBody);
            return false;
        }
        return true;
    }

    /// The body is over the limit (by its length, or as its chunks arrive): 413, and the
    /// connection ends.
    void RefuseBody() {
        const auto& req = parser->get();
        im.router.log().Error("request body over max_body (%v bytes) refused: %v %v from %v", im.limits.max_body,
                              std::string(req.method_string()), std::string(req.target()), RemoteText());
        Refuse(413, "413 Payload Too Large");
    }

    /// Answers a status line with a short text, then reads and drops what the client still sends
    /// for a short while before the connection closes, so that it sees the answer.
    void Refuse(int status, std::string_view text) {
        Response refusal;
        refusal.status = status;
        refusal.headers.emplace_back("Content-Type", std::string(kDefaultContentType));
        out_head.clear();
        AppendHead(out_head, refusal, 11, false, text.size());
        out_body = text;
        Send(Then::kLinger);
    }

    void Linger() {
        error_code ignored;
        socket.shutdown(tcp::socket::shutdown_send, ignored);
        Arm(std::min(kLingerTime, im.limits.body_timeout));
        Drain();
    }

    void Drain() {
        buffer.clear();
        socket.async_read_some(buffer.prepare(kHeadReadSize),
                               [self = shared_from_this()](const error_code& ec, std::size_t) {
                                   if (ec || self->timed_out) return self->Close();
                                   self->Drain();
                               });
    }

    void Dispatch() {
        Disarm();
        auto& breq = parser->get();
        req.method.assign(View(breq.method_string()));
        req.target.assign(View(breq.target()));
        std::string_view raw_path;
        std::string_view query;
        std::optional<std::string> path;
        if (SplitTarget(req.target, raw_path, query)) path = PercentDecode(raw_path);
        if (!path) return Refuse(400, "400 Bad Request");
        req.path = std::move(*path);
        req.query.assign(query);
        req.headers.clear();
        for (const auto& field : breq) {
            req.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
        }
        version = breq.version();
        keep_alive = breq.keep_alive();

        const Match match = im.router.Route(req.path);
        resp = Response{};
        if (match.upgrade) {
            const UpgradeHandler* handler = match.upgrade;
            if (!im.handlers.Submit([self = shared_from_this(), handler] { self->RunUpgrade(*handler); })) Close();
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
        if (match.quick) {
            if (Run(*handler)) Write();
            return;
        }
        const bool submitted = im.handlers.Submit([self = shared_from_this(), handler] {
            const bool answer = self->Run(*handler);
            if (answer && self->resp.file && !HasNoBody(self->resp.status)) {
                // A file is streamed from here: the worker has no operation of the connection
                // pending meanwhile.
                const bool keep = self->SendFile();
                asio::post(self->socket.get_executor(), [self, keep] { keep ? self->ReadRequest(false) : self->Close(); });
                return;
            }
            asio::post(self->socket.get_executor(), [self, answer] { answer ? self->Write() : self->Close(); });
        });
        if (!submitted) Close();
    }

    /// Runs the handler; false when no answer is to be sent (it failed, or it asked for none).
    bool Run(const Handler& handler) {
        try {
            handler(req, resp);
            return !resp.close_without_answer;
        } catch (const std::exception& e) {
            std::cerr << "http: panic serving " << RemoteText() << ": " << e.what() << std::endl;
        } catch (...) {
            std::cerr << "http: panic serving " << RemoteText() << ": unknown fault" << std::endl;
        }
        return false;
    }

    /// On a handler thread: writes the head and the file's bytes, each chunk within the write time
    /// limit; true when the connection goes on.
    bool SendFile() {
        const BodyFile file = std::move(*resp.file);
        resp.file.reset();
        out_head.clear();
        AppendHead(out_head, resp, version, keep_alive, file.size());
        const bool keep = keep_alive;
        const bool head_only = req.method == "HEAD";
        resp = Response{};
        req.body = std::string();
        if (!WriteNow(out_head.data(), out_head.size())) return false;
        if (head_only) return keep;
        std::vector<char> buf(static_cast<std::size_t>(std::min<std::uint64_t>(kFileChunk, file.size())));
        std::uint64_t sent = 0;
        while (sent < file.size()) {
            const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(buf.size(), file.size() - sent));
            const ssize_t n = ::pread(file.fd(), buf.data(), want, static_cast<off_t>(sent));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;  // the file shrank or cannot be read: the length cannot be kept
            if (!WriteNow(buf.data(), static_cast<std::size_t>(n))) return false;
            sent += static_cast<std::uint64_t>(n);
        }
        return keep;
    }

    /// On a handler thread: writes the bytes, waiting as the client reads; each part must be taken
    /// within the write time limit. False when the connection must end.
    bool WriteNow(const char* data, std::size_t size) {
        while (size > 0) {
            Arm(im.limits.body_timeout);
            error_code ec;
            const std::size_t n = socket.write_some(asio::buffer(data, size), ec);
            if (ec || timed_out) return false;
            data += n;
            size -= n;
        }
        Disarm();
        return true;
    }

    /// On a handler thread: the upgraded connection is served synchronously until it ends.
    void RunUpgrade(const UpgradeHandler& handler) {
        try {
            UpgradeContext ctx{socket, parser->get(), buffer, im.limits.ws_command_timeout};
            handler(req, ctx);
        } catch (const std::exception& e) {
            std::cerr << "http: panic serving " << RemoteText() << ": " << e.what() << std::endl;
        } catch (...) {
            std::cerr << "http: panic serving " << RemoteText() << ": unknown fault" << std::endl;
        }
        asio::post(socket.get_executor(), [self = shared_from_this()] { self->Close(); });
    }

    /// Writes the handler's answer.
    void Write() {
        if (HasNoBody(resp.status)) resp.body.clear();
        out_head.clear();
        AppendHead(out_head, resp, version, keep_alive, resp.body.size());
        out_body.clear();
        if (req.method != "HEAD") out_body.swap(resp.body);
        resp = Response{};
        req.body = std::string();
        Send(keep_alive ? Then::kNextRequest : Then::kClose);
    }

    /// Writes `out_head` and `out_body`: at once as far as the socket takes them, the rest as the
    /// client reads, each part within the write time limit.
    void Send(Then then) {
        out_sent = 0;
        iovec parts[2] = {{out_head.data(), out_head.size()}, {out_body.data(), out_body.size()}};
        msghdr msg{};
        msg.msg_iov = parts;
        msg.msg_iovlen = out_body.empty() ? 1 : 2;
        const ssize_t n = ::sendmsg(socket.native_handle(), &msg, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return Close();
        out_sent = n > 0 ? static_cast<std::size_t>(n) : 0;
        SendRest(then);
    }

    void SendRest(Then then) {
        const std::size_t total = out_head.size() + out_body.size();
        if (out_sent == total) return Sent(then);
        Arm(im.limits.body_timeout);
        std::array<asio::const_buffer, 2> rest{asio::buffer(out_head), asio::buffer(out_body)};
        if (out_sent < out_head.size()) {
            rest[0] += out_sent;
        } else {
            rest[0] = asio::const_buffer();
            rest[1] += out_sent - out_head.size();
        }
        socket.async_write_some(rest, [self = shared_from_this(), then](const error_code& ec, std::size_t n) {
            if (ec || self->timed_out) return self->Close();
            self->out_sent += n;
            self->SendRest(then);
        });
    }

    void Sent(Then then) {
        Disarm();
        switch (then) {
            case Then::kNextRequest:
                out_body = std::string();  // a large answer is not kept while the connection waits
                if (buffer.size() > 0) {
                    // A request sent ahead is taken from the event loop, not from here: a long
                    // run of them would otherwise nest a call per request.
                    return asio::post(socket.get_executor(), [self = shared_from_this()] { self->ReadRequest(false); });
                }
                return ReadRequest(false);
            case Then::kBody:
                Arm(im.limits.body_timeout);
                return Parse();
            case Then::kLinger:
                return Linger();
            case Then::kClose:
                return Close();
        }
    }

    Impl& im;
    Worker& w;
    tcp::socket socket;
    const tcp::endpoint remote;
    beast::flat_buffer buffer;
    std::optional<bhttp::request_parser<bhttp::string_body>> parser;
    bool head_done = false;
    bool waiting = false;  ///< for the first byte of a request after another
    Request req;
    Response resp;
    unsigned version = 11;
    bool keep_alive = true;
    std::string out_head;
    std::string out_body;
    std::size_t out_sent = 0;
    std::atomic<std::int64_t> deadline{kNoDeadline};
    std::atomic<bool> timed_out{false};
    std::mutex fd_mu;
    bool closed = false;
};

void Listener::Impl::Accept(Worker& w) {
    w.acceptor.async_accept(w.ioc, w.peer, [this, &w](const error_code& ec, tcp::socket socket) {
        OnAccept(w, ec, std::move(socket));
    });
}

void Listener::Impl::OnAccept(Worker& w, const error_code& ec, tcp::socket socket) {
    if (stopping || failed) return;
    if (ec) {
        if (!IsTemporaryAcceptError(ec)) {
            std::lock_guard lock(mu);
            if (!failed.exchange(true)) failure = "accept tcp " + address + ": " + ErrorText(ec);
            cv.notify_all();
            return;
        }
        // Out of descriptors or memory for a moment: accepting slows down.
        w.backoff = w.backoff.count() == 0 ? std::chrono::milliseconds(5)
                                           : std::min(w.backoff * 2, std::chrono::milliseconds(1000));
        w.accept_backoff.expires_after(w.backoff);
        w.accept_backoff.async_wait([this, &w](const error_code& wec) {
            if (!wec) Accept(w);
        });
        return;
    }
    w.backoff = std::chrono::milliseconds(0);
    const std::size_t before = open.fetch_add(1);
    if (before >= limits.max_connections) {
        open.fetch_sub(1);
        error_code ignored;
        socket.close(ignored);
        NoteRefusedConnection(before);
        return Accept(w);
    }
    auto conn = std::make_shared<Conn>(*this, w, std::move(socket), w.peer);
    {
        std::lock_guard lock(w.mu);
        w.conns.emplace(conn.get(), conn);
    }
    conn->ReadRequest(true);
    Accept(w);
}

void Listener::Impl::Sweep(Worker& w) {
    w.sweep.expires_after(sweep_interval);
    w.sweep.async_wait([this, &w](const error_code& ec) {
        if (ec || stopping) return;
        const std::int64_t now = NowNs();
        std::vector<std::shared_ptr<Conn>> late;
        {
            std::lock_guard lock(w.mu);
            for (const auto& [conn, weak] : w.conns) {
                if (conn->deadline.load(std::memory_order_relaxed) > now) continue;
                if (auto c = weak.lock()) late.push_back(std::move(c));
            }
        }
        for (const auto& c : late) {
            c->timed_out = true;
            c->Interrupt();
        }
        late.clear();  // outside the lock: a connection may end here
        Sweep(w);
    });
}

std::vector<std::shared_ptr<Listener::Impl::Conn>> Listener::Impl::OpenConns() {
    std::vector<std::shared_ptr<Conn>> all;
    for (auto& w : workers) {
        std::lock_guard lock(w->mu);
        for (const auto& [ptr, weak] : w->conns) {
            if (auto c = weak.lock()) all.push_back(std::move(c));
        }
    }
    return all;
}

void Listener::Impl::NoteRefusedConnection(std::size_t open_now) {
    std::lock_guard lock(refused_mu);
    ++refused_since;
    const auto now = SteadyClock::now();
    if (refused_logged != SteadyClock::time_point{} && now - refused_logged < std::chrono::seconds(1)) return;
    router.log().Error("connections over max_connections (%v) closed: %v since the last report, %v open on %v",
                       limits.max_connections, refused_since, open_now, address);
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
    error_code ignored;
    // The address is first taken by a socket of its own, so that one that another socket holds is
    // refused (sockets that share a port must each ask for it), and port 0 picks the free port.
    tcp::acceptor probe(impl_->workers.front()->ioc);
    probe.open(addr.is_v4() ? tcp::v4() : tcp::v6(), ec);
    if (ec) return where + "socket: " + ErrorText(ec);
    probe.set_option(asio::socket_base::reuse_address(true), ec);
    probe.bind(tcp::endpoint(addr, port), ec);
    if (ec) return where + "bind: " + ErrorText(ec);
    const tcp::endpoint ep(addr, probe.local_endpoint(ec).port());
    if (ec) return where + "bind: " + ErrorText(ec);
    probe.close(ignored);
    // Each serving thread accepts on a socket of its own on the same port: the kernel spreads the
    // connections over them, and a connection wakes one thread. The first listens now; the others
    // are bound now and listen once their thread runs (Run), so that no connection waits on the
    // socket of a thread that could not start. A thread whose socket cannot be made serves only
    // what the others accept.
    for (std::size_t i = 0; i < impl_->workers.size(); ++i) {
        auto& acceptor = impl_->workers[i]->acceptor;
        std::string_view step = "socket: ";
        acceptor.open(ep.protocol(), ec);
        if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
        if (!ec) acceptor.set_option(ReusePort(true), ec);
        if (!ec) {
            step = "bind: ";
            acceptor.bind(ep, ec);
        }
        if (!ec && i == 0) {
            step = "listen: ";
            acceptor.listen(asio::socket_base::max_listen_connections, ec);
        }
        if (!ec) continue;
        acceptor.close(ignored);
        if (i == 0) return where + std::string(step) + ErrorText(ec);
        break;
    }
    impl_->address = address + ":" + std::to_string(Port());
    return {};
}

std::uint16_t Listener::Port() const {
    error_code ec;
    const auto ep = impl_->workers.front()->acceptor.local_endpoint(ec);
    return ec ? 0 : ep.port();
}

std::size_t Listener::OpenConnections() const { return impl_->open.load(); }

std::string Listener::Run() {
    auto& im = *impl_;
    auto& first = *im.workers.front();
    {
        std::lock_guard lock(im.mu);
        if (im.stopping) return {};
        if (!first.acceptor.is_open()) return "accept: the listener is not open";
        im.running = true;
        const auto serve = [&im](Impl::Worker& w) {
            asio::post(w.ioc, [&im, &w] {
                if (w.acceptor.is_open()) im.Accept(w);
                im.Sweep(w);
            });
        };
        first.work.emplace(first.ioc.get_executor());
        serve(first);
        // This thread serves too; the others are a help that may fail to start. A thread's socket
        // listens once the thread runs.
        for (std::size_t i = 1; i < im.workers.size(); ++i) {
            auto& w = *im.workers[i];
            w.work.emplace(w.ioc.get_executor());
            try {
                im.threads.emplace_back([&w] { w.ioc.run(); });
            } catch (const std::system_error&) {
                w.work.reset();
                break;
            }
            error_code ec;
            if (w.acceptor.is_open()) w.acceptor.listen(asio::socket_base::max_listen_connections, ec);
            if (ec) w.acceptor.close(ec);
            serve(w);
        }
    }
    const auto ended = [&im] { return im.stopping || im.failed; };
    while (!ended()) first.ioc.run_for(std::chrono::milliseconds(50));
    std::lock_guard lock(im.mu);
    im.running = false;
    im.cv.notify_all();
    return im.stopping ? std::string() : im.failure;
}

void Listener::Stop() {
    auto& im = *impl_;
    {
        std::unique_lock lock(im.mu);
        im.stopping = true;
        im.cv.notify_all();
        for (const auto& w : im.workers) {
            if (w->acceptor.is_open()) ::shutdown(w->acceptor.native_handle(), SHUT_RDWR);
        }
        im.cv.wait(lock, [&] { return !im.running; });
    }
    // Every connection ends once its pending operation fails; a handler still running ends with
    // its own work. This thread runs the first worker's completions, since Run's thread has
    // returned.
    while (im.open > 0) {
        for (const auto& c : im.OpenConns()) c->Interrupt();
        im.workers.front()->ioc.poll();
        std::unique_lock lock(im.mu);
        im.cv.wait_for(lock, std::chrono::milliseconds(20), [&] { return im.open == 0; });
    }
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(im.mu);
        threads.swap(im.threads);
    }
    for (auto& w : im.workers) {
        w->work.reset();
        w->ioc.stop();
    }
    for (auto& t : threads) {
        if (t.joinable()) t.join();
    }
    im.handlers.Shutdown();
    for (auto& w : im.workers) {
        error_code ignored;
        w->acceptor.close(ignored);
    }
}

}  // namespace vesk::core::http
