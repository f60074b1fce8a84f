// The listener under hostile load: bounded bodies, bounded waits and a bounded number of
// connections, each on a listener of its own with short limits.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "http/listener.hpp"
#include "support/http_test_server.hpp"
#include "support/temp_dir.hpp"

namespace vesk::test {
namespace {

using std::chrono::milliseconds;

// Each block opens a connection that stops at a different stage. ReadAll returns once the server
// closes, so the test ends only if the matching limit works.
TEST(HttpLimits, StalledHeadBodyAndIdleConnectionsAreClosed) {
    HttpTestServer server;
    base::HttpLimits limits;
    limits.header_timeout = milliseconds(200);
    limits.body_timeout = milliseconds(200);
    limits.keepalive_timeout = milliseconds(300);
    RunningListener listener(server.router(), limits);

    {
        SCOPED_TRACE("a connection that sends nothing");
        RawConnection conn(listener.port());
        // A connection that times out before a full request gets no error answer, just the close.
        EXPECT_EQ(conn.ReadAll(), "");
        EXPECT_TRUE(conn.PeerClosed());
    }
    {
        SCOPED_TRACE("a head that stops half-way");
        RawConnection conn(listener.port());
        // The empty line that ends the head is missing, so the header limit still applies.
        conn.Send("GET /test HTTP/1.1\r\nHost: x\r\n");
        EXPECT_EQ(conn.ReadAll(), "");
        EXPECT_TRUE(conn.PeerClosed());
    }
    {
        SCOPED_TRACE("a body that stops half-way");
        RawConnection conn(listener.port());
        // The head promises 10 bytes and 4 arrive, so it is now the wait for the rest of the body
        // that runs out.
        conn.Send("POST /veskora/loginOut HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\n{\"a\"");
        EXPECT_EQ(conn.ReadAll(), "");
        EXPECT_TRUE(conn.PeerClosed());
    }
    {
        SCOPED_TRACE("an idle keep-alive connection after an answer");
        RawConnection conn(listener.port());
        conn.Send("GET /test HTTP/1.1\r\nHost: x\r\n\r\n");
        // The request does not ask for a close, so reading to the end waits for the keep-alive
        // limit. The answer must be complete, with nothing sent after it.
        const std::string got = conn.ReadAll();
        EXPECT_TRUE(got.starts_with("HTTP/1.1 200 OK\r\n")) << got;
        EXPECT_TRUE(got.ends_with("\r\n\r\n3")) << got;
        EXPECT_TRUE(conn.PeerClosed());
    }
}

TEST(HttpLimits, AnswerTheClientDoesNotReadIsCutAfterTheWriteLimit) {
    HttpTestServer server;
    constexpr std::size_t kAnswer = std::size_t{64} << 20;  // more than both sockets' buffers hold
    server.router().AddQuick("/big",
                             [](const http::Request&, http::Response& resp) { resp.body.assign(kAnswer, 'x'); });
    base::HttpLimits limits;
    // The limit for bodies also covers the sending of an answer, so it is the one shortened here.
    limits.body_timeout = milliseconds(200);
    RunningListener listener(server.router(), limits);

    RawConnection reader(listener.port());
    reader.Send("GET /big HTTP/1.1\r\nHost: x\r\n\r\n");
    // Waiting for the head makes sure that the answer has begun before the client falls silent.
    ASSERT_TRUE(reader.ReadUntil("\r\n\r\n").starts_with("HTTP/1.1 200 OK\r\n"));
    // The client reads nothing more: the connection ends once a part stays untaken for the limit.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The deadline turns a connection that is never given up into a failed check below instead of
    // a test that hangs.
    while (listener.listener().OpenConnections() > 0 && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::yield();
    }
    EXPECT_EQ(listener.listener().OpenConnections(), 0U);
    // What the socket buffers had taken can still be read, but it must be less than the whole
    // answer.
    EXPECT_LT(reader.ReadAll().size(), kAnswer);
}

TEST(HttpLimits, ConnectionsOverTheCapAreClosedWhileOthersAreServed) {
    HttpTestServer server;
    base::HttpLimits limits;
    limits.max_connections = 2;
    RunningListener listener(server.router(), limits);

    RawConnection first(listener.port());
    RawConnection second(listener.port());
    // Reading both answers makes sure that the two connections hold their places before more are
    // opened. Otherwise one of the later ones could slip in under the cap.
    for (auto* conn : {&first, &second}) {
        conn->Send("GET /test HTTP/1.1\r\nHost: x\r\n\r\n");
        EXPECT_TRUE(conn->ReadUntil("\r\n\r\n3").ends_with("\r\n\r\n3"));
    }
    for (int i = 0; i < 3; ++i) {
        RawConnection over(listener.port());
        over.Send("GET /test HTTP/1.1\r\nHost: x\r\n\r\n");
        // A connection over the cap is closed without an answer, even though it sent a valid
        // request.
        EXPECT_EQ(over.ReadAll(), "");
        EXPECT_TRUE(over.PeerClosed());
    }
    // The open ones are still served; once one ends, a new connection is taken again.
    second.Send("GET /test HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    const std::string got = second.ReadAll();
    // The text read includes the first answer, which starts at 0. Searching from 5 skips its
    // status line and so finds the second answer.
    EXPECT_EQ(got.find("HTTP/1.1 200 OK", 5) != std::string::npos, true) << got;
    while (listener.listener().OpenConnections() > 1) std::this_thread::yield();
    // The loop above waits until the closed connection is no longer counted; asking earlier could
    // still meet the cap.
    const std::string again =
        RawExchange(listener.port(), "GET /test HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(again.starts_with("HTTP/1.1 200 OK\r\n")) << again;

    const std::string log = ReadFile(server.folder() / "logs" / "veskora.log");
    // The 2 in brackets is the cap set above, and "2 open" are the connections served at the time.
    // The port is left out as it differs from run to run.
    EXPECT_NE(log.find("connections over max_connections (2) closed: 1 since the last report, 2 open on 127.0.0.1:"),
              std::string::npos)
        << log;
}

}  // namespace
}  // namespace vesk::test
