// The HTTP layer on the routes the subsystems register: an unknown form of a JSON route's path,
// request bodies at and over the limit on the session routes, the silent WebSocket of the wells.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>

#include "support/temp_dir.hpp"
#include "support/test_server.hpp"
#include "support/ws_client.hpp"

namespace vesk::test {
namespace {

using std::chrono::milliseconds;

// Frames data as one HTTP chunk with a hex size line, so 400 bytes are headed by "190". The caller
// appends the closing "0\r\n\r\n" itself, or leaves it out to keep the body unfinished.
std::string Chunk(const std::string& data) {
    std::ostringstream out;
    out << std::hex << data.size() << "\r\n" << data << "\r\n";
    return out.str();
}

TEST(HttpServer, UnknownPathsAnswer404) {
    TestServer server;
    // Paths have to match exactly: a trailing slash or another letter case, as in "/test/" and
    // "/TEST", is neither redirected nor mapped to the registered route.
    for (const std::string target : {"/nothing", "/veskora/getWell/", "/veskora/noSuchRoute", "/test/", "/TEST"}) {
        SCOPED_TRACE(target);
        const auto reply = server.Call("POST", target);
        EXPECT_EQ(reply.status, 404);
        EXPECT_EQ(reply.body, "404 page not found\n");
        EXPECT_EQ(reply.Header("Content-Type"), "text/plain; charset=utf-8");
    }
}

// The limit is checked on a registered session route, over a second listener that shares the
// server's router but has its own limits.
TEST(HttpLimits, BodyOverTheLimitIsRefusedWith413ByLengthAndByChunks) {
    TestServer server;
    base::HttpLimits limits;
    limits.max_body = 1000;
    RunningListener listener(server.services().router, limits);

    struct Case {
        std::string name;
        std::string request;
        std::string answer;
    };
    const std::string head = "POST /veskora/loginOut HTTP/1.1\r\nHost: x\r\n";
    // The cases lie on both sides of max_body. A declared length is refused from the head alone,
    // as the case with nothing sent shows; without a length the server has to add up the chunks,
    // and 600 + 600 passes 1000 at the second one. That request never sends its final chunk, so
    // the refusal cannot depend on the body's end.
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
        // A new connection for each case, since every one of them ends with the server closing it.
        RawConnection conn(listener.port());
        conn.Send(c.request);
        const std::string got = conn.ReadAll();
        EXPECT_TRUE(got.starts_with(c.answer)) << got.substr(0, 200);
        EXPECT_TRUE(conn.PeerClosed());
        // Only the refusals are checked for this header; the accepted requests asked for the close
        // on their own.
        if (c.answer.find("413") != std::string::npos) {
            EXPECT_NE(got.find("Connection: close\r\n"), std::string::npos) << got;
        }
    }
    // The separate listener has no log of its own to look in: its entries are expected in the log
    // of the server whose router it uses.
    const std::string log = ReadFile(server.folder() / "logs" / "veskora.log");
    EXPECT_NE(log.find("request body over max_body (1000 bytes) refused: POST /veskora/loginOut from 127.0.0.1:"),
              std::string::npos)
        << log;
}

TEST(HttpLimits, SilentWebSocketIsClosed) {
    TestServer server;
    base::HttpLimits limits;
    // Only the wait for the first command is shortened; the other limits keep their defaults.
    limits.ws_command_timeout = milliseconds(200);
    RunningListener listener(server.services().router, limits);
    WsClient ws(listener.port());
    // The upgrade must succeed first, otherwise the end of the connection below would say nothing
    // about the command timeout.
    ASSERT_EQ(ws.status(), 101);
    EXPECT_EQ(ws.Read().opcode, -1);  // the connection ends
    const std::string log = ReadFile(server.folder() / "logs" / "veskora.log");
    EXPECT_NE(log.find("receive subscribe cmd failed: Connection timed out"), std::string::npos) << log;
}

}  // namespace
}  // namespace vesk::test
