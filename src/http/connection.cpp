/*
 * Drives one client connection through a cycle: read a request, parse it, route it, answer it,
 * then wait for the next or close. ReadRequest and Parse lead to Dispatch, which answers directly
 * or passes the work to a handler thread; Write or SendFile then leads back to ReadRequest or to
 * Close. Completion handlers and posted tasks hold a shared pointer, which keeps the object alive
 * between steps. The event loop and a handler thread share the members without a lock, so they
 * must take turns: work done on a handler thread returns through a post to the socket's executor.
 */
#include "http/connection.hpp"

#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <boost/asio/post.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http.hpp>
#include <cerrno>
#include <ctime>
#include <exception>
#include <iostream>
#include <limits>
#include <utility>
#include <vector>

#include "base/log.hpp"
#include "http/handler_threads.hpp"
#include "http/path.hpp"
#include "http/upgrade.hpp"

namespace vesk::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

namespace {

// Bounds the head of one request at 1 MiB. The parser reports header_limit beyond it, which
// OnParseError turns into a 431.
constexpr std::uint32_t kHeaderLimit = 1 << 20;
constexpr std::string_view kDefaultContentType = "text/plain; charset=utf-8";
/// After a refusal the rest of the request is read and dropped for at most this long, so that
/// the client sees the answer rather than a reset.
constexpr std::chrono::milliseconds kLingerTime{2000};

using SteadyClock = std::chrono::steady_clock;
// The largest value stands for no deadline, so Late needs one comparison and no separate flag.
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

// Compares without regard to ASCII letter case: setting bit 0x20 maps 'A' (0x41) and 'a' (0x61) to
// the same value. Meant for header names and other plain ASCII tokens.
bool IEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
    }
    return true;
}

std::string_view View(beast::string_view s) { return {s.data(), s.size()}; }

// For these statuses AppendHead leaves out Content-Length and Write drops the body. An answer to
// HEAD is a different case: it still states the length its body would have had.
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
    // With no '?', mark is npos and substr takes the whole target. Both results are views into the
    // caller's target, so that string must outlive them.
    path = target.substr(0, mark);
    query = mark == std::string_view::npos ? std::string_view() : target.substr(mark + 1);
    return !path.empty() && path.front() == '/';
}

// Counts in the steady clock's own ticks, the unit Late compares with, so changes to the wall
// clock do not move a deadline.
std::int64_t NsAfter(std::chrono::milliseconds limit) {
    return SteadyClock::now().time_since_epoch().count() +
           std::chrono::duration_cast<SteadyClock::duration>(limit).count();
}

/// The Date header's value, made again only when the second changes.
const std::string& CurrentHttpDate() {
    // Heads are built on event loops and on handler threads, so each thread keeps its own copy and
    // needs no lock. The returned reference holds good only until the same thread's next call.
    thread_local std::time_t made = -1;
    thread_local std::string text;
    const std::time_t now = std::time(nullptr);
    if (now != made) {
        text = FormatHttpDate(now);
        made = now;
    }
    return text;
}

/// Appends the status line and headers of an answer: the handler's headers, a Date unless it gave
/// one, a Content-Type for a body without one and the length (unless the status has no body), and
/// what becomes of the connection.
void AppendHead(std::string& out, const Response& resp, unsigned version, bool keep_alive, std::uint64_t length) {
    out += "HTTP/";
    // The version is two decimal digits in one number: 11 gives "1.1" and 10 gives "1.0".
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
    // The length is written even when it is 0, so that on a kept connection the client knows where
    // the answer ends.
    if (!HasNoBody(resp.status)) {
        if (!has_type && length > 0) out.append("Content-Type: ").append(kDefaultContentType).append("\r\n");
        out.append("Content-Length: ").append(std::to_string(length)).append("\r\n");
    }
    // The header is sent only where the outcome differs from the version's default: 1.1 stays open
    // unless told otherwise, 1.0 closes unless told otherwise.
    if (version >= 11 && !keep_alive) out += "Connection: close\r\n";
    if (version < 11 && keep_alive) out += "Connection: keep-alive\r\n";
    out += "\r\n";
}

/// The peer's address as text, an IPv4 address mapped into IPv6 written as IPv4, so that one
/// client reads alike on either kind of listener.
std::string ClientAddress(const tcp::endpoint& peer) {
    const auto address = peer.address();
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6()).to_string();
    }
    return address.to_string();
}

}  // namespace

Connection::Connection(const Serving& serving, tcp::socket socket, const tcp::endpoint& peer, OnEnd on_end)
    : serving_(serving), on_end_(std::move(on_end)), socket_(std::move(socket)), remote_(peer), deadline_(kNoDeadline) {
    // Set once for the connection's life; Dispatch refills the other request fields but leaves
    // this one alone.
    req_.client = ClientAddress(peer);
}

// The socket is closed before the owner hears of the end. Close does nothing if an earlier step
// already closed it.
Connection::~Connection() {
    Close();
    on_end_(this);
}

void Connection::Start() { ReadRequest(true); }

bool Connection::Late(SteadyClock::time_point now) const {
    // Relaxed order is enough because no other data is published through the deadline.
    return deadline_.load(std::memory_order_relaxed) <= now.time_since_epoch().count();
}

void Connection::TimeOut() {
    // The flag must be set before the shutdown wakes the pending operation, since its completion
    // handler reads the flag to decide whether to close.
    timed_out_ = true;
    Interrupt();
}

std::string Connection::RemoteText() const {
    return remote_.address().to_string() + ":" + std::to_string(remote_.port());
}

void Connection::Interrupt() {
    // The lock and the closed_ test keep the descriptor from being closed, and its number reused
    // for another file, between the test and the shutdown. A shutdown alone makes pending reads
    // and writes return while the descriptor stays valid.
    std::lock_guard lock(fd_mu_);
    if (!closed_) ::shutdown(socket_.native_handle(), SHUT_RDWR);
}

// May be called repeatedly, from completion handlers, posted tasks and the destructor; only the
// first call acts. It takes the same lock as Interrupt, so neither can run in the middle of the
// other.
void Connection::Close() {
    std::lock_guard lock(fd_mu_);
    if (closed_) return;
    closed_ = true;
    Disarm();
    error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
}

void Connection::Arm(std::chrono::milliseconds limit) { deadline_.store(NsAfter(limit), std::memory_order_relaxed); }

void Connection::Disarm() { deadline_.store(kNoDeadline, std::memory_order_relaxed); }

void Connection::ReadRequest(bool first) {
    // A Beast parser handles a single message, so each request gets a new one. This destroys the
    // previous message, and views into it must not be used afterwards.
    parser_.emplace();
    parser_->header_limit(kHeaderLimit);
    parser_->body_limit(serving_.limits.max_body);
    head_done_ = false;
    // The keep-alive wait applies only when a later request has no bytes yet. A first request, or
    // one whose bytes are already buffered, goes straight under the header limit.
    waiting_ = !first && buffer_.size() == 0;
    if (waiting_) {
        // Between requests: the keep-alive limit runs until the first byte of the next one.
        if (buffer_.capacity() > kKeptBufferSize) buffer_.shrink_to_fit();
        Arm(serving_.limits.keepalive_timeout);
        return ReadSome();
    }
    Arm(serving_.limits.header_timeout);
    Parse();
}

void Connection::ReadSome() {
    const std::size_t room = buffer_.capacity() - buffer_.size();
    // Reads into the room already allocated, within the two bounds. A new buffer has no room, so
    // 2048 bytes are asked for; one with 10000 bytes of capacity holding 3000 asks for 7000.
    const std::size_t want = std::clamp(room, kHeadReadSize, kMaxReadSize);
    socket_.async_read_some(buffer_.prepare(want),
                            [self = shared_from_this()](const error_code& ec, std::size_t n) { self->OnRead(ec, n); });
}

void Connection::OnRead(const error_code& ec, std::size_t n) {
    if (ec || timed_out_) return Close();  // closed, cut off or past its time
    buffer_.commit(n);
    if (waiting_) {
        waiting_ = false;
        // From the first byte on, the head must arrive within its own limit, which replaces the
        // longer or shorter keep-alive wait.
        Arm(serving_.limits.header_timeout);
    }
    Parse();
}

void Connection::Parse() {
    for (;;) {
        // Tested before the buffer is, because a finished request may leave it empty, and reading
        // on would then wait for bytes the client has no reason to send.
        if (parser_->is_done()) return Dispatch();
        if (buffer_.size() == 0) return ReadSome();
        error_code ec;
        const std::size_t used = parser_->put(buffer_.data(), ec);
        // Only what the parser used is dropped; bytes beyond this request stay in the buffer for
        // the next one.
        buffer_.consume(used);
        if (ec == bhttp::error::need_more) return ReadSome();
        if (ec) return OnParseError(ec);
        if (!head_done_ && parser_->is_header_done()) {
            // Set before OnHead, which can send at once and come back into Parse through Sent
            // within the same call. When OnHead returns false that inner path has taken over, so
            // this loop must stop without touching the parser.
            head_done_ = true;
            if (!OnHead()) return;
        } else if (used == 0) {
            return ReadSome();
        }
    }
}

void Connection::OnParseError(const error_code& ec) {
    // Tested first because this error can come on either side of head_done_: with the head when a
    // Content-Length is too large, later when chunks add up past the limit.
    if (ec == bhttp::error::body_limit) return RefuseBody();
    if (head_done_) return Close();  // a body that does not parse
    if (ec == bhttp::error::header_limit) return Refuse(431, "431 Request Header Fields Too Large");
    Refuse(400, "400 Bad Request");
}

bool Connection::OnHead() {
    if (!parser_->is_done()) Arm(serving_.limits.body_timeout);
    const auto& req = parser_->get();
    if (req.version() >= 11 && IEquals(View(req[bhttp::field::expect]), "100-continue")) {
        out_head_ = "HTTP/1.1 100 Continue\r\n\r\n";
        // Send writes both buffers, so a body left from an earlier answer has to go first.
        out_body_.clear();
        Send(Then::kBody);
        return false;
    }
    return true;
}

void Connection::RefuseBody() {
    const auto& req = parser_->get();
    serving_.router.log().Error("request body over max_body (%v bytes) refused: %v %v from %v",
                                serving_.limits.max_body, std::string(req.method_string()), std::string(req.target()),
                                RemoteText());
    Refuse(413, "413 Payload Too Large");
}

void Connection::Refuse(int status, std::string_view text) {
    Response refusal;
    refusal.status = status;
    refusal.headers.emplace_back("Content-Type", std::string(kDefaultContentType));
    out_head_.clear();
    // Written as 1.1 without keep-alive, which yields "Connection: close". The request may not
    // have parsed, so version_ and keep_alive_ are not relied on here.
    AppendHead(out_head_, refusal, 11, false, text.size());
    out_body_ = text;
    Send(Then::kLinger);
}

void Connection::Linger() {
    error_code ignored;
    // Only the sending side is shut: the client sees the end of the answer while its remaining
    // bytes can still be received.
    socket_.shutdown(tcp::socket::shutdown_send, ignored);
    // One deadline covers the whole draining, since Drain does not renew it; a client that keeps
    // sending cannot stretch it. With a body_timeout of 500 ms the limit is 500 ms, with 30 s it
    // is 2 s.
    Arm(std::min(kLingerTime, serving_.limits.body_timeout));
    Drain();
}

void Connection::Drain() {
    // Dropping the previous bytes keeps the buffer from growing while the client goes on sending.
    buffer_.clear();
    socket_.async_read_some(buffer_.prepare(kHeadReadSize),
                            [self = shared_from_this()](const error_code& ec, std::size_t) {
                                if (ec || self->timed_out_) return self->Close();
                                self->Drain();
                            });
}

void Connection::Dispatch() {
    // The request is whole, so no deadline runs while its handler works; writing the answer sets a
    // new one.
    Disarm();
    auto& breq = parser_->get();
    req_.method.assign(View(breq.method_string()));
    req_.target.assign(View(breq.target()));
    std::string_view raw_path;
    std::string_view query;
    std::optional<std::string> path;
    // The target is split before decoding, so an escaped '?' stays in the path: "/a%3Fb?x=1" gives
    // the path "/a?b" and the query "x=1". The views point into req_.target, which is why it is
    // filled first.
    if (SplitTarget(req_.target, raw_path, query)) path = PercentDecode(raw_path);
    if (!path) return Refuse(400, "400 Bad Request");
    req_.path = std::move(*path);
    req_.query.assign(query);
    req_.headers.clear();
    for (const auto& field : breq) {
        req_.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    }
    version_ = breq.version();
    keep_alive_ = breq.keep_alive();

    const Match match = serving_.router.Route(req_.path);
    resp_ = Response{};
    if (match.upgrade) {
        const UpgradeHandler* handler = match.upgrade;
        // Branches off before the body is moved out below, because RunUpgrade passes on the
        // parser's own message. If the task is not accepted, nobody else will continue the
        // connection, so it is closed.
        if (!serving_.handlers.Submit([self = shared_from_this(), handler] { self->RunUpgrade(*handler); })) Close();
        return;
    }
    req_.body = std::move(breq.body());
    if (!match.redirect.empty()) {
        std::string location = EscapePath(match.redirect);
        // The query was never decoded, so it is appended as received, while the path has to be
        // escaped again.
        if (!req_.query.empty()) location += "?" + req_.query;
        resp_.status = 301;
        resp_.headers.emplace_back("Location", location);
        if (req_.method == "GET" || req_.method == "HEAD") {
            resp_.headers.emplace_back("Content-Type", "text/html; charset=utf-8");
            resp_.body = "<a href=\"" + HtmlEscape(location) + "\">Moved Permanently</a>.\n\n";
        }
        return Write();
    }
    if (!match.handler) {
        resp_.status = 404;
        resp_.headers.emplace_back("Content-Type", std::string(kDefaultContentType));
        resp_.headers.emplace_back("X-Content-Type-Options", "nosniff");
        resp_.body = "404 page not found\n";
        return Write();
    }
    const Handler* handler = match.handler;
    if (match.quick) {
        // A quick handler runs on the event loop itself and holds up the other connections there
        // until it returns. On false no further operation is started, and the socket closes at the
        // latest in the destructor.
        if (Run(*handler)) Write();
        return;
    }
    const bool submitted = serving_.handlers.Submit([self = shared_from_this(), handler] {
        const bool answer = self->Run(*handler);
        if (answer && self->resp_.file && !HasNoBody(self->resp_.status)) {
            // A file is streamed from here: the event loop has no operation of the connection
            // pending meanwhile.
            const bool keep = self->SendFile();
            asio::post(self->socket_.get_executor(), [self, keep] { keep ? self->ReadRequest(false) : self->Close(); });
            return;
        }
        asio::post(self->socket_.get_executor(), [self, answer] { answer ? self->Write() : self->Close(); });
    });
    if (!submitted) Close();
}

// Catches everything, so that a failing handler costs its own connection and the exception does
// not leave the event loop's or the handler thread's call.
bool Connection::Run(const Handler& handler) {
    try {
        handler(req_, resp_);
        return !resp_.close_without_answer;
    } catch (const std::exception& e) {
        std::cerr << "http: panic serving " << RemoteText() << ": " << e.what() << '\n';
    } catch (...) {
        std::cerr << "http: panic serving " << RemoteText() << ": unknown fault" << '\n';
    }
    return false;
}

void Connection::RunUpgrade(const UpgradeHandler& handler) {
    try {
        // The buffer goes along because bytes the client sent after its request may already be in
        // it.
        UpgradeContext ctx{socket_, parser_->get(), buffer_, serving_.limits.ws_command_timeout};
        handler(req_, ctx);
    } catch (const std::exception& e) {
        std::cerr << "http: panic serving " << RemoteText() << ": " << e.what() << '\n';
    } catch (...) {
        std::cerr << "http: panic serving " << RemoteText() << ": unknown fault" << '\n';
    }
    asio::post(socket_.get_executor(), [self = shared_from_this()] { self->Close(); });
}

void Connection::Write() {
    if (HasNoBody(resp_.status)) resp_.body.clear();
    out_head_.clear();
    // The head is built before the body is moved, as the length comes from resp_.body. A HEAD
    // answer thus states the full length and sends no body.
    AppendHead(out_head_, resp_, version_, keep_alive_, resp_.body.size());
    out_body_.clear();
    if (req_.method != "HEAD") out_body_.swap(resp_.body);
    resp_ = Response{};
    // Assigning a new string gives the memory back; clear() would keep a large request body's
    // allocation through the wait for the next request.
    req_.body = std::string();
    Send(keep_alive_ ? Then::kNextRequest : Then::kClose);
}

void Connection::Send(Then then) {
    out_sent_ = 0;
    iovec parts[2] = {{out_head_.data(), out_head_.size()}, {out_body_.data(), out_body_.size()}};
    msghdr msg{};
    msg.msg_iov = parts;
    msg.msg_iovlen = out_body_.empty() ? 1 : 2;
    // Tries once without blocking, so a short answer usually needs no wait on the event loop.
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that could
    // end the process.
    const ssize_t n = ::sendmsg(socket_.native_handle(), &msg, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return Close();
    // A full socket buffer or an interrupted call counts as nothing sent, and SendRest carries on
    // from 0.
    out_sent_ = n > 0 ? static_cast<std::size_t>(n) : 0;
    SendRest(then);
}

void Connection::SendRest(Then then) {
    const std::size_t total = out_head_.size() + out_body_.size();
    if (out_sent_ == total) return Sent(then);
    // Renewed for each partial write, so a large answer may take long in total as long as the
    // client keeps reading.
    Arm(serving_.limits.body_timeout);
    std::array<asio::const_buffer, 2> rest{asio::buffer(out_head_), asio::buffer(out_body_)};
    // Skips what has gone out. With a head of 100 bytes and a body of 1000, 300 sent leaves the
    // head empty and the body starting at byte 200.
    if (out_sent_ < out_head_.size()) {
        rest[0] += out_sent_;
    } else {
        rest[0] = asio::const_buffer();
        rest[1] += out_sent_ - out_head_.size();
    }
    socket_.async_write_some(rest, [self = shared_from_this(), then](const error_code& ec, std::size_t n) {
        if (ec || self->timed_out_) return self->Close();
        self->out_sent_ += n;
        self->SendRest(then);
    });
}

void Connection::Sent(Then then) {
    Disarm();
    switch (then) {
        case Then::kNextRequest:
            out_body_ = std::string();  // a large answer is not kept while the connection waits
            if (buffer_.size() > 0) {
                // A request sent ahead is taken from the event loop, not from here: a long run of
                // them would otherwise nest a call per request.
                return asio::post(socket_.get_executor(), [self = shared_from_this()] { self->ReadRequest(false); });
            }
            return ReadRequest(false);
        case Then::kBody:
            // The Disarm above also cancelled the limit OnHead had set, so the wait for the body
            // needs a new one.
            Arm(serving_.limits.body_timeout);
            return Parse();
        case Then::kLinger:
            return Linger();
        case Then::kClose:
            return Close();
    }
}

bool Connection::SendFile() {
    // The file moves to a local so that resp_ can be reset before the bytes go out. The flags used
    // below are copied for the same reason: the rest works from locals.
    const BodyFile file = std::move(*resp_.file);
    resp_.file.reset();
    out_head_.clear();
    AppendHead(out_head_, resp_, version_, keep_alive_, file.size());
    const bool keep = keep_alive_;
    const bool head_only = req_.method == "HEAD";
    resp_ = Response{};
    req_.body = std::string();
    if (!WriteNow(out_head_.data(), out_head_.size())) return false;
    if (head_only) return keep;
    // The buffer is never larger than the file. A file of 600 KiB goes out as chunks of 256, 256
    // and 88 KiB when the reads are full; a shorter read just advances sent by less.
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

// Blocks the handler thread while the client is slow. When the deadline passes, TimeOut shuts the
// socket down, which ends the blocked write; the Disarm at the end keeps the next disk read from
// counting against the client.
bool Connection::WriteNow(const char* data, std::size_t size) {
    while (size > 0) {
        Arm(serving_.limits.body_timeout);
        error_code ec;
        const std::size_t n = socket_.write_some(asio::buffer(data, size), ec);
        if (ec || timed_out_) return false;
        data += n;
        size -= n;
    }
    Disarm();
    return true;
}

}  // namespace vesk::http
