/*
 * Checks the HTTP server from the outside: routing and redirects, keep-alive and pipelining,
 * malformed requests, handlers that throw, upgrades, and how a listener starts and stops. Most
 * tests talk to a running test server, either through HttpCall, which gives a parsed reply, or
 * through raw connections where the exact bytes and their order matter. Tests that need a special
 * handler add a route to the server's router and then call it. The Listener tests run a listener
 * of their own over that same router, in the order Listen, Run on a separate thread, Stop, join.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <boost/asio/write.hpp>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>

#include "http/listener.hpp"
#include "http/router.hpp"
#include "http/upgrade.hpp"
#include "model/users.hpp"
#include "support/http_test_server.hpp"

namespace vesk::test {
namespace {

// The search moves on by one character after each hit, so overlapping hits count too: "aa" is
// found twice in "aaa".
size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (auto pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1)) ++n;
    return n;
}

TEST(HttpServer, ProbeAnswersAnyMethodOnBothPorts) {
    HttpTestServer server;
    for (const auto port : {server.api_port(), server.download_port()}) {
        for (const std::string method : {"GET", "POST", "PUT"}) {
            SCOPED_TRACE(method + " on " + std::to_string(port));
            const auto reply = HttpCall(port, method, "/test", "{\"ignored\":1}");
            EXPECT_EQ(reply.status, 200);
            EXPECT_EQ(reply.body, "3");
            EXPECT_EQ(reply.Header("Access-Control-Allow-Origin"), "*");
            EXPECT_EQ(reply.Header("Access-Control-Allow-Headers"), "Content-Type");
            EXPECT_EQ(reply.Header("Content-Type"), "application/json");
        }
    }
    // Two ports times three methods make 6 lines. The probe prints this line of its own and not
    // the usual one for the start of a request.
    EXPECT_EQ(Count(server.ConsoleText(), "recv test req\n"), 6u);
    EXPECT_EQ(server.ConsoleText().find("recv req begin"), std::string::npos);
}

TEST(HttpServer, RedirectsToCleanedPaths) {
    HttpTestServer server;
    // The query is carried over, and escapes are decoded before cleaning, so %2e%2e and ..%2F
    // climb like plain dots. A slash at the end survives ("/a/b/../../test/" gives "/test/"), but
    // "/test/." loses its last part and ends without one.
    const std::pair<std::string, std::string> cases[] = {
        {"/file", "/file/"},
        {"/file?x=1", "/file/?x=1"},
        {"//test", "/test"},
        {"/./test", "/test"},
        {"/veskora/../test?a=b", "/test?a=b"},
        {"/a/b/../../test/", "/test/"},
        {"/test/.", "/test"},
        {"/veskora/..", "/"},
        {"/file/%2e%2e/secret", "/secret"},
        {"/file/..%2Fsecret", "/secret"},
    };
    for (const auto& [target, location] : cases) {
        SCOPED_TRACE(target);
        const auto reply = server.Call("GET", target);
        EXPECT_EQ(reply.status, 301);
        EXPECT_EQ(reply.Header("Location"), location);
    }
}

TEST(HttpServer, FaultInHandlerEndsOnlyItsConnection) {
    HttpTestServer server;
    server.router().Add("/boom", [](const http::Request&, http::Response&) { throw std::runtime_error("boom fault"); });
    // The text of the fault goes to standard error, so capturing must begin before the request.
    testing::internal::CaptureStderr();
    const auto reply = server.Call("GET", "/boom");
    // Asked before the capture ends and on the same server, to show that the fault did not stop
    // it.
    const auto reply_after = server.Call("GET", "/test");
    const std::string err = testing::internal::GetCapturedStderr();
    // No HTTP status came back: the connection ended without an answer, not with a 500.
    EXPECT_EQ(reply.status, 0);
    EXPECT_NE(err.find("boom fault"), std::string::npos);
    EXPECT_EQ(reply_after.status, 200);
    EXPECT_EQ(reply_after.body, "3");
}

TEST(HttpServer, ContinueAnsweredAtOnceAndConnectionKeptAlive) {
    HttpTestServer server;
    RawConnection conn(server.api_port());
    // Only the head is sent. The server must ask for the body with its interim answer before any
    // of it arrives, or the next line would wait in vain.
    conn.Send("POST /test HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\nExpect: 100-continue\r\n\r\n");
    EXPECT_TRUE(conn.ReadUntil("\r\n\r\n").starts_with("HTTP/1.1 100 Continue\r\n\r\n"));
    conn.Send("abc");
    // The second request uses the same connection and asks for the close, which lets ReadAll
    // finish.
    conn.Send("GET /nothing HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    const std::string all = conn.ReadAll();
    EXPECT_NE(all.find("HTTP/1.1 200 OK\r\n"), std::string::npos);
    // The 404 follows the "3" directly. Had the body "abc" been left unread, it would have become
    // the start of the second request.
    EXPECT_NE(all.find("\r\n\r\n3HTTP/1.1 404"), std::string::npos);
    EXPECT_TRUE(all.ends_with("404 page not found\n"));
}

TEST(HttpServer, PipelinedRequestsAreAnsweredInOrder) {
    HttpTestServer server;
    RawConnection conn(server.api_port());
    // The three requests go out in one piece. The middle one has a body, which must be taken off
    // the stream before the third can be read.
    conn.Send(
        "GET /test HTTP/1.1\r\nHost: x\r\n\r\n"
        "POST /nothing HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc"
        "GET /test HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    const std::string all = conn.ReadAll();
    const auto first = all.find("HTTP/1.1 200 OK\r\n");
    const auto second = all.find("HTTP/1.1 404 Not Found\r\n");
    // The search starts one past the first answer, as both have the same status line. The 404 must
    // then lie between the two.
    const auto third = all.find("HTTP/1.1 200 OK\r\n", first + 1);
    EXPECT_EQ(first, 0U) << all;
    EXPECT_NE(second, std::string::npos) << all;
    EXPECT_NE(third, std::string::npos) << all;
    EXPECT_LT(second, third) << all;
    EXPECT_NE(all.find("Connection: close\r\n", third), std::string::npos) << all;
    EXPECT_TRUE(all.ends_with("\r\n\r\n3")) << all;
}

TEST(HttpServer, LongRunOfPipelinedRequestsIsAnsweredWhole) {
    HttpTestServer server;
    constexpr int kRequests = 2000;  // many reads of the server, with requests cut across them
    std::string run;
    // The loop starts at 1, so it adds 1999 requests, and the one that asks for the close makes
    // 2000.
    for (int i = 1; i < kRequests; ++i) run += "GET /nothing HTTP/1.1\r\n\r\n";
    run += "GET /nothing HTTP/1.1\r\nConnection: close\r\n\r\n";
    RawConnection conn(server.api_port());
    // Sending needs its own thread: if nobody read the answers meanwhile, the buffers could fill
    // in both directions and each side would wait for the other.
    std::thread sender([&] { conn.Send(run); });
    const std::string all = conn.ReadAll();
    sender.join();
    std::size_t answers = 0;
    for (auto at = all.find("HTTP/1.1 404 "); at != std::string::npos; at = all.find("HTTP/1.1 404 ", at + 1)) {
        ++answers;
    }
    EXPECT_EQ(answers, static_cast<std::size_t>(kRequests));
}

TEST(HttpServer, OddRequests) {
    HttpTestServer server;
    // The first length is one more than 64 MiB (67108864). "%zz" is no valid escape, and the long
    // header is 2 MiB. The 1.0 request is answered in its own version and without a Host. A full
    // address as the target is served by its path alone.
    const std::pair<std::string, std::string> cases[] = {
        // over the body limit: refused before the body is read
        {"POST /test HTTP/1.1\r\nHost: x\r\nContent-Length: 67108865\r\n\r\nabc", "HTTP/1.1 413 Payload Too Large\r\n"},
        {"GARBAGE\r\n\r\n", "HTTP/1.1 400 Bad Request\r\n"},
        {"GET /te%zzst HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 400 Bad Request\r\n"},
        {"GET /test HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(2 << 20, 'a') + "\r\n\r\n",
         "HTTP/1.1 431 Request Header Fields Too Large\r\n"},
        {"GET /test HTTP/1.0\r\n\r\n", "HTTP/1.0 200 OK\r\n"},
        {"GET http://example.com/test HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", "HTTP/1.1 200 OK\r\n"},
    };
    for (const auto& [request, answer] : cases) {
        // Shortened because one of the requests is more than 2 MiB long.
        SCOPED_TRACE(request.substr(0, 60));
        const std::string got = RawExchange(server.api_port(), request);
        if (answer.empty()) {
            EXPECT_EQ(got, "");
        } else {
            EXPECT_TRUE(got.starts_with(answer)) << got.substr(0, 200);
        }
    }
}

TEST(HttpServer, HeadAnswersHeadersOnly) {
    HttpTestServer server;
    const std::string got =
        RawExchange(server.api_port(), "HEAD /test HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(got.starts_with("HTTP/1.1 200 OK\r\n")) << got;
    // The length is that of the "3" a GET would bring, yet nothing may follow the empty line.
    EXPECT_NE(got.find("Content-Length: 1\r\n"), std::string::npos) << got;
    EXPECT_TRUE(got.ends_with("\r\n\r\n")) << got;
}

TEST(HttpServer, UpgradeRouteTakesOverTheConnection) {
    HttpTestServer server;
    // The handler gets the bare socket and writes to it itself, so no status line or header is
    // added. The target in the context still has its query.
    server.router().AddUpgrade("/ws", [](const http::Request& req, http::UpgradeContext& ctx) {
        const std::string text = "taken " + req.method + " " + std::string(ctx.request.target());
        boost::asio::write(ctx.socket, boost::asio::buffer(text));
    });
    const std::string got =
        RawExchange(server.download_port(), "GET /ws?x=1 HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\n\r\n");
    // Exact equality shows that the server sends nothing of its own before or after the handler's
    // text.
    EXPECT_EQ(got, "taken GET /ws?x=1");
}

TEST(HttpServer, HandlersSeeTheAddressOfTheirClient) {
    HttpTestServer server;
    // An existing request and answer type are borrowed for the test; the uuid field merely carries
    // the client's address back.
    server.router().Json<model::LoginOutReq>("whoAsks", [](const model::LoginOutReq&, const http::CallContext& ctx) {
        model::LoginResp resp;
        resp.uuid = ctx.client;
        return resp;
    });
    for (const std::string from : {"127.0.0.1", "127.0.0.2", "127.3.4.5"}) {
        RawConnection conn(server.api_port(), from);
        conn.Send("POST /veskora/whoAsks HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}");
        const std::string got = conn.ReadAll();
        EXPECT_NE(got.find(R"("uuid":")" + from + R"(")"), std::string::npos) << got;
    }
}

TEST(HttpServer, DebugVarsAnswersJson) {
    HttpTestServer server;
    const auto reply = HttpCall(server.download_port(), "GET", "/debug/vars");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.Header("Content-Type"), "application/json; charset=utf-8");
    // With exceptions turned off, bad JSON gives a discarded value. That is no object, so the next
    // check stops the test instead of a throw.
    const auto doc = nlohmann::json::parse(reply.body, nullptr, false);
    ASSERT_TRUE(doc.is_object());
    EXPECT_EQ(doc["cmdline"], nlohmann::json({"veskora", "-test"}));
    ASSERT_TRUE(doc["memstats"].is_object());
    EXPECT_GT(doc["memstats"]["Resident"].get<long long>(), 0);
    EXPECT_TRUE(doc["memstats"]["HeapInUse"].is_number_unsigned());  // 0 under the address sanitizer
}

TEST(Listener, StopClosesIdleConnectionsAndEndsRun) {
    HttpTestServer server;
    http::Listener listener(server.router());
    // Port 0 lets the system choose a free port, which Port() tells afterwards. An empty text from
    // Listen means success.
    ASSERT_EQ(listener.Listen("127.0.0.1", 0), "");
    // The starting text differs from the empty result expected later, so the last check also shows
    // that Run came back and set it.
    std::string run_result = "not returned";
    std::thread runner([&] { run_result = listener.Run(); });
    RawConnection idle(listener.Port());
    idle.Send("GET /test HTTP/1.1\r\nHost: x\r\n\r\n");
    // The answer is awaited so that the connection is idle, and not in the middle of a request,
    // when Stop is called.
    EXPECT_NE(idle.ReadUntil("\r\n\r\n3").find("\r\n\r\n3"), std::string::npos);
    listener.Stop();
    // Joining first makes it safe to read run_result, which the other thread writes.
    runner.join();
    EXPECT_EQ(run_result, "");
    EXPECT_EQ(idle.ReadAll().find("HTTP/1.1", 5), std::string::npos);  // closed, nothing more sent
}

/// Makes every thread created meanwhile fail for want of stack space.
class ThreadsCannotStart {
  public:
    // The default attributes belong to the whole process, so the old ones are saved before they
    // are changed. Threads that already run are not affected.
    ThreadsCannotStart() {
        pthread_getattr_default_np(&saved_);
        pthread_attr_t huge;
        pthread_getattr_default_np(&huge);
        // This asks for a stack of 2^50 bytes, one pebibyte, more than a process can normally map
        // on 64-bit Linux. Creating a thread with default attributes then fails without using up
        // real memory.
        pthread_attr_setstacksize(&huge, std::size_t{1} << 50);
        pthread_setattr_default_np(&huge);
        pthread_attr_destroy(&huge);
    }
    // Puts the old default back, so the effect lasts exactly as long as the object's scope.
    ~ThreadsCannotStart() {
        pthread_setattr_default_np(&saved_);
        pthread_attr_destroy(&saved_);
    }

  private:
    pthread_attr_t saved_;
};

TEST(Listener, ConnectionWithoutThreadIsClosedAndServingGoesOn) {
    HttpTestServer server;
    // A handler that may block runs on a thread of its own; the probe route needs none.
    server.router().Add("/plain", [](const http::Request&, http::Response& resp) { resp.body = "plain"; });
    http::Listener listener(server.router());
    ASSERT_EQ(listener.Listen("127.0.0.1", 0), "");
    std::string run_result = "not returned";
    // The listener's own thread must start before the guard below exists, or it would fail as
    // well.
    std::thread runner([&] { run_result = listener.Run(); });
    {
        ThreadsCannotStart no_threads;
        // No thread can be had for the handler, so the connection is closed without an answer.
        EXPECT_EQ(RawExchange(listener.Port(), "GET /plain HTTP/1.1\r\nHost: x\r\n\r\n"), "");
    }
    // The same listener is asked again after the guard has gone, which shows that the failure cost
    // one connection and not the accept loop.
    const std::string got = RawExchange(listener.Port(), "GET /plain HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(got.starts_with("HTTP/1.1 200 OK\r\n")) << got;
    EXPECT_TRUE(got.ends_with("\r\n\r\nplain")) << got;
    listener.Stop();
    runner.join();
    EXPECT_EQ(run_result, "");
}

TEST(Listener, TakenPortGivesTheErrorText) {
    HttpTestServer server;
    http::Listener listener(server.router());
    const auto port = std::to_string(server.api_port());
    // The test server already holds this port. The failure comes back as text, with address and
    // port in it, and Run is not called.
    EXPECT_EQ(listener.Listen("127.0.0.1", server.api_port()),
              "listen tcp 127.0.0.1:" + port + ": bind: address already in use");
}

}  // namespace
}  // namespace vesk::test
