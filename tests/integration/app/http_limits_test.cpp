// The listener under hostile load: bounded bodies, bounded waits and a bounded number of
// connections, each on a listener of its own with short limits.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "http/listener.hpp"
#include "support/test_server.hpp"
#include "support/ws_client.hpp"

namespace vesk::test {
namespace {

using std::chrono::milliseconds;

/// A listener over the test server's route table with the given limits.
class LimitedListener {
  public:
    // Port 0 lets the system pick a free port, which port() then reports. An empty text from
    // Listen means success. The throw comes before the thread is started, so a failed Listen
    // leaves no running thread behind.
    LimitedListener(TestServer& server, const base::HttpLimits& limits) : listener_(server.services().router, limits) {
        if (const auto error = listener_.Listen("127.0.0.1", 0); !error.empty()) throw std::runtime_error(error);
        runner_ = std::thread([this] { listener_.Run(); });
    }
    // Stop has to come before join: Run is what the thread executes, and join waits until it
    // returns. The join also has to finish before listener_ is destroyed, because the thread uses
    // it through the captured this.
    ~LimitedListener() {
        listener_.Stop();
        runner_.join();
    }
    std::uint16_t port() const { return listener_.Port(); }
    http::Listener& listener() { return listener_; }

  private:
    http::Listener listener_;
    std::thread runner_;
};

// Reads the log as it is on disk at the moment of the call. A missing file gives an empty string,
// so the search in the caller fails there instead of here.
std::string LogText(TestServer& server) {
    std::ifstream in(server.folder() / "logs" / "veskora.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One chunk of the chunked transfer coding, its size written in hex: 600 bytes start with
// "258\r\n", 400 with "190\r\n". Empty data would give "0\r\n\r\n", which is the end of the body,
// not an empty chunk.
std::string Chunk(const std::string& data) {
    std::ostringstream out;
    out << std::hex << data.size() << "\r\n" << data << "\r\n";
    return out.str();
}

TEST(HttpLimits, BodyOverTheLimitIsRefusedWith413ByLengthAndByChunks) {
    TestServer server;
    base::HttpLimits limits;
    limits.max_body = 1000;
    LimitedListener listener(server, limits);

    struct Case {
        std::string name;
        std::string request;
        std::string answer;
    };
    // The head is left open, without its blank line, so that each case can add its own length or
    // chunk headers.
    const std::string head = "POST /veskora/loginOut HTTP/1.1\r\nHost: x\r\n";
    // The limit is inclusive: 1000 bytes pass, and so do chunks of 600 + 400, while a declared
    // 1001 and chunks of 600 + 600 = 1200 are refused. The accepted requests ask for the close
    // themselves; the refused ones do not, so there the close must be the server's own doing.
    const Case cases[] = {
        {"at the limit", head + "Connection: close\r\nContent-Length: 1000\r\n\r\n" + std::string(1000, ' '),
         "HTTP/1.1 200 OK\r\n"},
        {"length over the limit, nothing sent", head + "Content-Length: 1001\r\n\r\n",
         "HTTP/1.1 413 Payload Too Large\r\n"},
        {"huge length, some sent", head + "Content-Length: 68157440\r\n\r\n" + std::string(4096, 'a'),
         "HTTP/1.1 413 Payload Too Large\r\n"},
        {"chunks within the limit",
         head + "Connection: close\r\nTransfer-Encoding: chunked\r\n\r\n" + Chunk(std::string(600, ' ')) +
             Chunk(std::string(400, ' ')) + "0\r\n\r\n",
         "HTTP/1.1 200 OK\r\n"},
        {"chunks passing the limit",
         head + "Transfer-Encoding: chunked\r\n\r\n" + Chunk(std::string(600, ' ')) + Chunk(std::string(600, ' ')),
         "HTTP/1.1 413 Payload Too Large\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection conn(listener.port());
        conn.Send(c.request);
        const std::string got = conn.ReadAll();
        EXPECT_TRUE(got.starts_with(c.answer)) << got.substr(0, 200);
        EXPECT_TRUE(conn.PeerClosed());
        // A refused body may still be partly unsent or unread, and its bytes could be taken for
        // the next request, so the answer has to announce the close.
        if (c.answer.find("413") != std::string::npos) {
            EXPECT_NE(got.find("Connection: close\r\n"), std::string::npos) << got;
        }
    }
    const std::string log = LogText(server);
    // The searched text stops at the colon because the client's port differs from one connection
    // to the next.
    EXPECT_NE(log.find("request body over max_body (1000 bytes) refused: POST /veskora/loginOut from 127.0.0.1:"),
              std::string::npos)
        << log;
}

// Each block opens its own connection and stalls at a different stage. In the first three no
// answer is written at all, not even an error status; the connection just ends.
TEST(HttpLimits, StalledHeadBodyAndIdleConnectionsAreClosed) {
    TestServer server;
    base::HttpLimits limits;
    limits.header_timeout = milliseconds(200);
    limits.body_timeout = milliseconds(200);
    limits.keepalive_timeout = milliseconds(300);
    LimitedListener listener(server, limits);

    {
        SCOPED_TRACE("a connection that sends nothing");
        RawConnection conn(listener.port());
        EXPECT_EQ(conn.ReadAll(), "");
        EXPECT_TRUE(conn.PeerClosed());
    }
    {
        SCOPED_TRACE("a head that stops half-way");
        RawConnection conn(listener.port());
        // The blank line that would end the head is missing, so the server cannot start on the
        // request.
        conn.Send("GET /test HTTP/1.1\r\nHost: x\r\n");
        EXPECT_EQ(conn.ReadAll(), "");
        EXPECT_TRUE(conn.PeerClosed());
    }
    {
        SCOPED_TRACE("a body that stops half-way");
        RawConnection conn(listener.port());
        // Four of the ten announced bytes are sent, so the server is left waiting for six more.
        conn.Send("POST /veskora/loginOut HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\n{\"a\"");
        EXPECT_EQ(conn.ReadAll(), "");
        EXPECT_TRUE(conn.PeerClosed());
    }
    {
        SCOPED_TRACE("an idle keep-alive connection after an answer");
        RawConnection conn(listener.port());
        conn.Send("GET /test HTTP/1.1\r\nHost: x\r\n\r\n");
        // The request does not ask for a close, so the end seen here comes from the server
        // dropping the idle connection.
        const std::string got = conn.ReadAll();
        EXPECT_TRUE(got.starts_with("HTTP/1.1 200 OK\r\n")) << got;
        // The body "3" must be the last thing received: the timeout adds no further text after the
        // answer.
        EXPECT_TRUE(got.ends_with("\r\n\r\n3")) << got;
        EXPECT_TRUE(conn.PeerClosed());
    }
}

// With body_timeout as the only limit shortened, this shows that it bounds the sending of an
// answer as well as the receiving of a body.
TEST(HttpLimits, AnswerTheClientDoesNotReadIsCutAfterTheWriteLimit) {
    TestServer server;
    constexpr std::size_t kAnswer = std::size_t{64} << 20;  // more than both sockets' buffers hold
    server.services().router.AddQuick(
        "/big", [](const http::Request&, http::Response& resp) { resp.body.assign(kAnswer, 'x'); });
    base::HttpLimits limits;
    limits.body_timeout = milliseconds(200);
    LimitedListener listener(server, limits);

    RawConnection reader(listener.port());
    reader.Send("GET /big HTTP/1.1\r\nHost: x\r\n\r\n");
    // Reading up to the end of the head proves that the answer has started before the client goes
    // quiet.
    ASSERT_TRUE(reader.ReadUntil("\r\n\r\n").starts_with("HTTP/1.1 200 OK\r\n"));
    // The client reads nothing more: the connection ends once a part stays untaken for the limit.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The deadline of 20 seconds turns a connection that is never dropped into a failed check
    // instead of a hanging test.
    while (listener.listener().OpenConnections() > 0 && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::yield();
    }
    EXPECT_EQ(listener.listener().OpenConnections(), 0U);
    // What can still be read is what was sent before the cut, so it must fall short of the full
    // 67108864 bytes.
    EXPECT_LT(reader.ReadAll().size(), kAnswer);
}

TEST(HttpLimits, SilentWebSocketIsClosed) {
    TestServer server;
    base::HttpLimits limits;
    limits.ws_command_timeout = milliseconds(200);
    LimitedListener listener(server, limits);
    WsClient ws(listener.port());
    // Status 101 shows that the upgrade itself succeeded; the client then sends no command, which
    // leaves ws_command_timeout to end the connection.
    ASSERT_EQ(ws.status(), 101);
    EXPECT_EQ(ws.Read().opcode, -1);  // the connection ends
    // The log is read as soon as the client sees the end, so the entry has to be written before
    // the connection is closed.
    const std::string log = LogText(server);
    EXPECT_NE(log.find("receive subscribe cmd failed: Connection timed out"), std::string::npos) << log;
}

TEST(HttpLimits, ConnectionsOverTheCapAreClosedWhileOthersAreServed) {
    TestServer server;
    base::HttpLimits limits;
    limits.max_connections = 2;
    LimitedListener listener(server, limits);

    RawConnection first(listener.port());
    RawConnection second(listener.port());
    // Waiting for both answers makes sure that the two connections are accepted and counted before
    // a third one arrives. Without a request they might still be queued in the system, and the cap
    // would not yet be reached.
    for (auto* conn : {&first, &second}) {
        conn->Send("GET /test HTTP/1.1\r\nHost: x\r\n\r\n");
        EXPECT_TRUE(conn->ReadUntil("\r\n\r\n3").ends_with("\r\n\r\n3"));
    }
    // Connections over the cap get no HTTP answer, only the close, although each sends a complete
    // request.
    for (int i = 0; i < 3; ++i) {
        RawConnection over(listener.port());
        over.Send("GET /test HTTP/1.1\r\nHost: x\r\n\r\n");
        EXPECT_EQ(over.ReadAll(), "");
        EXPECT_TRUE(over.PeerClosed());
    }
    // The open ones are still served; once one ends, a new connection is taken again.
    second.Send("GET /test HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    const std::string got = second.ReadAll();
    // The search from offset 5 passes over a status line at the very start of the text, so only a
    // later one, the answer to the second request, can match.
    EXPECT_EQ(got.find("HTTP/1.1 200 OK", 5) != std::string::npos, true) << got;
    while (listener.listener().OpenConnections() > 1) std::this_thread::yield();
    const std::string again =
        RawExchange(listener.port(), "GET /test HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(again.starts_with("HTTP/1.1 200 OK\r\n")) << again;

    const std::string log = LogText(server);
    // Three connections were turned away, but the count is kept per report, so the entry looked
    // for says 1 and not 3. The "2 open" are first and second, which fill the cap.
    EXPECT_NE(log.find("connections over max_connections (2) closed: 1 since the last report, 2 open on 127.0.0.1:"),
              std::string::npos)
        << log;
}

}  // namespace
}  // namespace vesk::test
