// The WebSocket connection of a live subscription: the handshake, the command and the sender.
#include "wells/ws.hpp"

#include <poll.h>
#include <sys/socket.h>

#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <cerrno>
#include <chrono>
#include <thread>

#include "http/router.hpp"
#include "http/upgrade.hpp"
#include "wells/deps.hpp"
#include "wells/ws_handshake.hpp"
#include "wells/ws_messages.hpp"
#include "wells/ws_producer.hpp"
#include "wells/ws_subscription.hpp"

namespace vesk::wells {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

constexpr std::size_t kCommandLimit = 33554432;
/// The kernel's send buffer of a subscription (Linux keeps twice this for its own bookkeeping).
/// Left to itself it grows up to the system's limit (4 MiB by default) for a client that reads
/// slowly; 128 KiB still carries hundreds of rows per round trip to a distant client.
constexpr int kSendBufferBytes = 128 * 1024;
/// A server close frame with status 1000 (normal closure).
constexpr unsigned char kCloseFrame[] = {0x88, 0x02, 0x03, 0xE8};

/// The connection under the WebSocket stream: reads first hand out the bytes read past the request,
/// and every write must finish before the deadline of the message it belongs to.
class WsSocket {
  public:
    using executor_type = tcp::socket::executor_type;

    WsSocket(tcp::socket& socket, beast::flat_buffer& pending) : socket_(socket), pending_(pending) {}

    executor_type get_executor() { return socket_.get_executor(); }
    tcp::socket& socket() { return socket_; }
    void set_deadline(std::chrono::steady_clock::time_point deadline) { deadline_ = deadline; }
    /// Reads that wait past this fail with a time-out.
    void set_read_deadline(std::chrono::steady_clock::time_point deadline) { read_deadline_ = deadline; }

    template <class MutableBuffers>
    std::size_t read_some(const MutableBuffers& buffers, error_code& ec) {
        if (pending_.size() > 0) {
            const std::size_t n = asio::buffer_copy(buffers, pending_.data());
            pending_.consume(n);
            ec = {};
            return n;
        }
        for (;;) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(read_deadline_ - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                ec = error_code(ETIMEDOUT, boost::system::system_category());
                return 0;
            }
            pollfd p{socket_.native_handle(), POLLIN, 0};
            const int ready = ::poll(&p, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 60000)));
            if (ready > 0) break;
            if (ready < 0 && errno != EINTR) {
                ec = error_code(errno, boost::system::system_category());
                return 0;
            }
        }
        return socket_.read_some(buffers, ec);
    }
    template <class MutableBuffers>
    std::size_t read_some(const MutableBuffers& buffers) {
        error_code ec;
        const std::size_t n = read_some(buffers, ec);
        if (ec) throw boost::system::system_error(ec);
        return n;
    }

    template <class ConstBuffers>
    std::size_t write_some(const ConstBuffers& buffers, error_code& ec) {
        iovec iov[16];
        std::size_t count = 0;
        for (auto it = asio::buffer_sequence_begin(buffers); it != asio::buffer_sequence_end(buffers) && count < 16;
             ++it) {
            const asio::const_buffer b(*it);
            if (b.size() == 0) continue;
            iov[count].iov_base = const_cast<void*>(b.data());
            iov[count].iov_len = b.size();
            ++count;
        }
        ec = {};
        if (count == 0) return 0;
        return Send(iov, count, ec);
    }
    template <class ConstBuffers>
    std::size_t write_some(const ConstBuffers& buffers) {
        error_code ec;
        const std::size_t n = write_some(buffers, ec);
        if (ec) throw boost::system::system_error(ec);
        return n;
    }

  private:
    std::size_t Send(iovec* iov, std::size_t count, error_code& ec) {
        msghdr msg{};
        msg.msg_iov = iov;
        msg.msg_iovlen = count;
        for (;;) {
            const ssize_t n = ::sendmsg(socket_.native_handle(), &msg, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n >= 0) return static_cast<std::size_t>(n);
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                ec = error_code(errno, boost::system::system_category());
                return 0;
            }
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                ec = error_code(ETIMEDOUT, boost::system::system_category());
                return 0;
            }
            pollfd p{socket_.native_handle(), POLLOUT, 0};
            ::poll(&p, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 60000)));
        }
    }

    tcp::socket& socket_;
    beast::flat_buffer& pending_;
    std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::time_point::max();
    std::chrono::steady_clock::time_point read_deadline_ = std::chrono::steady_clock::time_point::max();
};

/// Closing a subscription's connection: no more writes; the server closes the socket.
void teardown(beast::role_type, WsSocket& s, error_code& ec) { s.socket().shutdown(tcp::socket::shutdown_send, ec); }

using WsStream = websocket::stream<WsSocket, false>;

/// Sends one whole message, or fails within the send time limit.
void SendText(WsStream& ws, const std::string& text, std::chrono::milliseconds limit, error_code& ec) {
    ws.next_layer().set_deadline(std::chrono::steady_clock::now() + limit);
    ws.write(asio::buffer(text), ec);
}

/// The close frame with status 1000, written directly: the client's answer is not awaited.
void SendClose(WsSocket& socket, std::chrono::milliseconds limit) {
    socket.set_deadline(std::chrono::steady_clock::now() + limit);
    error_code ec;
    asio::write(socket, asio::buffer(kCloseFrame), ec);
}

/// HandleSubscribe: reads the command, starts the producer and sends heartbeats and batches until
/// the producer ends, a send fails or the subscription is ended from outside.
void HandleSubscribe(const Deps& d, WsStream& ws) {
    const auto timing = d.ws_subscriptions.timing();
    beast::flat_buffer frame;
    error_code ec;
    ws.read(frame, ec);
    std::string error;
    std::optional<wsSubscribeCmd> cmd;
    if (ec) {
        error = ec.message();
    } else {
        cmd = DecodeSubscribeCmd(beast::buffers_to_string(frame.data()), error);
    }
    if (!cmd) {
        d.log.Error("receive subscribe cmd failed:", error);
        if (ws.is_open()) SendClose(ws.next_layer(), timing.send_timeout);
        return;
    }
    d.log.Info("receive cmd :", "{" + cmd->ID + " " + cmd->User + " " + cmd->Lang + "}");
    error_code refused;  // the system's own buffer stays
    ws.next_layer().socket().set_option(asio::socket_base::send_buffer_size(kSendBufferBytes), refused);

    auto sub = std::make_shared<Subscription>(timing.heartbeat, timing.poll, timing.queue_bytes);
    shared::Subscriptions::Registration registration(d.ws_subscriptions, sub);
    const base::Lang lang = cmd->Lang == "en" ? base::Lang::kEn : base::Lang::kZh;
    std::thread producer(
        [&d, id = cmd->ID, lang, rows = timing.poll_rows, sub] { RunProducer(d, id, lang, rows, *sub); });
    // Whatever ends the sender, the producer sees the stop signal and is joined before the
    // subscription stops counting as live.
    struct JoinOnExit {
        Subscription& sub;
        std::thread& producer;
        ~JoinOnExit() {
            sub.RaiseStop();
            if (producer.joinable()) producer.join();
        }
    } join_on_exit{*sub, producer};

    bool broken = false;
    for (;;) {
        Subscription::Event event = sub->WaitSend();
        if (event.kind == Subscription::Event::Kind::kEnded) break;
        if (event.kind == Subscription::Event::Kind::kClosed) {
            d.log.Info("msg chan err!");
            break;
        }
        const bool heartbeat = event.kind == Subscription::Event::Kind::kHeartbeat;
        const wsMsg msg = heartbeat || event.batch.empty()
                              ? wsMsg{{}, heartbeat ? kHeartbeatMsg : kBatchMsg, std::nullopt}
                              : wsMsg{{}, kBatchMsg, std::move(event.batch)};
        SendText(ws, model::Encode(msg), timing.send_timeout, ec);
        if (ec) {
            d.log.Info("ws send failed!%v!Msg is:%v", ec.message(), RowsLogText(msg.msg ? *msg.msg : LiveBatch{}));
            broken = true;
            break;
        }
    }
    sub->RaiseStop();
    // After a failed send the stream may end inside a frame, so no close frame can follow it.
    if (!broken) SendClose(ws.next_layer(), timing.send_timeout);
    error_code ignored;
    ws.next_layer().socket().shutdown(tcp::socket::shutdown_both, ignored);
}

void ServeWs(const Deps& d, const http::Request& req, http::UpgradeContext& ctx) {
    if (const auto refusal = CheckHandshake(req)) {
        const std::string bytes = RefusalBytes(*refusal);
        error_code ignored;
        asio::write(ctx.socket, asio::buffer(bytes), ignored);
        return;
    }
    const auto timing = d.ws_subscriptions.timing();
    WsStream ws(ctx.socket, ctx.buffer);
    ws.auto_fragment(false);
    ws.text(true);
    ws.read_message_max(kCommandLimit);
    const std::string protocol = OfferedSubprotocol(req);
    if (!protocol.empty()) {
        ws.set_option(websocket::stream_base::decorator([protocol](websocket::response_type& res) {
            res.set(beast::http::field::sec_websocket_protocol, protocol);
        }));
    }
    ws.next_layer().set_deadline(std::chrono::steady_clock::now() + timing.send_timeout);
    error_code ec;
    ws.accept(ctx.request, ec);
    if (ec) return;
    // A client that sends no command in time is closed.
    ws.next_layer().set_read_deadline(std::chrono::steady_clock::now() + ctx.first_message_timeout);
    HandleSubscribe(d, ws);
}

}  // namespace

void RegisterWsRoute(http::Router& router, const Deps& d) {
    router.AddUpgrade("/ws", [d](const http::Request& req, http::UpgradeContext& ctx) { ServeWs(d, req, ctx); });
}

}  // namespace vesk::wells
