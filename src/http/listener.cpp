#include "http/listener.hpp"

#include <sched.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "base/log.hpp"
#include "http/connection.hpp"
#include "http/handler_threads.hpp"
#include "http/router.hpp"

namespace vesk::http {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

namespace {

/// Error text in the lower-case form of the system's messages.
std::string ErrorText(const error_code& ec) {
    std::string text = ec.message();
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' && (text.size() < 2 || text[1] < 'A' || text[1] > 'Z')) {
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

using SteadyClock = std::chrono::steady_clock;
using ReusePort = asio::detail::socket_option::boolean<SOL_SOCKET, SO_REUSEPORT>;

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
std::chrono::milliseconds SweepInterval(const base::HttpLimits& limits) {
    const auto shortest = std::min({limits.header_timeout, limits.body_timeout, limits.keepalive_timeout});
    return std::clamp(shortest / 4, std::chrono::milliseconds(5), std::chrono::milliseconds(250));
}

}  // namespace

/// The listener serves on a few threads, each with an event loop of its own (no locks between
/// them on the way of a request): each accepts on a listening socket of its own and serves the
/// connections it took, reading them, parsing them and writing their answers. A handler that may
/// block runs on a handler thread and hands the answer back. Time limits are checked by each
/// thread a few times a second against the deadline its connections keep, rather than by a timer
/// per read.
struct Listener::Impl {
    struct Worker {
        asio::io_context ioc{1};
        tcp::acceptor acceptor{ioc};
        tcp::endpoint peer;  ///< of the connection being accepted
        asio::steady_timer accept_backoff{ioc};
        std::chrono::milliseconds backoff{0};
        asio::steady_timer sweep{ioc};
        std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
        std::mutex mu;  // guards conns: they end on any thread
        std::unordered_map<Connection*, std::weak_ptr<Connection>> conns;
    };

    Impl(const Router& r, const base::HttpLimits& l)
        : router(r), limits(l), sweep_interval(SweepInterval(l)), serving{router, limits, handlers} {
        for (unsigned i = 0; i < ServingThreads(); ++i) workers.push_back(std::make_unique<Worker>());
    }

    void Accept(Worker& w);
    void OnAccept(Worker& w, const error_code& ec, tcp::socket socket);
    /// A connection of the worker has ended.
    void Ended(Worker& w, Connection* conn);
    void Sweep(Worker& w);
    /// Records a refused connection, at most one line a second with the count since the last.
    void NoteRefusedConnection(std::size_t open);
    /// Every connection open now.
    std::vector<std::shared_ptr<Connection>> OpenConns();

    const Router& router;
    const base::HttpLimits limits;
    const std::chrono::milliseconds sweep_interval;
    std::vector<std::unique_ptr<Worker>> workers;  ///< the first is run by Run's own thread
    std::string address;
    HandlerThreads handlers;
    const Serving serving;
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

void Listener::Impl::Accept(Worker& w) {
    w.acceptor.async_accept(
        w.ioc, w.peer, [this, &w](const error_code& ec, tcp::socket socket) { OnAccept(w, ec, std::move(socket)); });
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
    auto conn = std::make_shared<Connection>(serving, std::move(socket), w.peer,
                                             [this, &w](Connection* ended) { Ended(w, ended); });
    {
        std::lock_guard lock(w.mu);
        w.conns.emplace(conn.get(), conn);
    }
    conn->Start();
    Accept(w);
}

void Listener::Impl::Ended(Worker& w, Connection* conn) {
    {
        std::lock_guard lock(w.mu);
        w.conns.erase(conn);
    }
    if (open.fetch_sub(1) == 1 && stopping) {
        std::lock_guard lock(mu);
        cv.notify_all();
    }
}

void Listener::Impl::Sweep(Worker& w) {
    w.sweep.expires_after(sweep_interval);
    w.sweep.async_wait([this, &w](const error_code& ec) {
        if (ec || stopping) return;
        const auto now = SteadyClock::now();
        std::vector<std::shared_ptr<Connection>> late;
        {
            std::lock_guard lock(w.mu);
            for (const auto& [conn, weak] : w.conns) {
                if (!conn->Late(now)) continue;
                if (auto c = weak.lock()) late.push_back(std::move(c));
            }
        }
        for (const auto& c : late) c->TimeOut();
        late.clear();  // outside the lock: a connection may end here
        Sweep(w);
    });
}

std::vector<std::shared_ptr<Connection>> Listener::Impl::OpenConns() {
    std::vector<std::shared_ptr<Connection>> all;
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

Listener::Listener(const Router& router, const base::HttpLimits& limits)
    : impl_(std::make_unique<Impl>(router, limits)) {}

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

}  // namespace vesk::http
