// Hostile and malformed input through the real server: every case gets the route's defined
// answer or a closed connection, and the server serves the next request.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "support/test_server.hpp"

namespace vesk::test {
namespace {

using nlohmann::json;

// Login's answer to an empty request, written out in full so that at least one reference answer
// does not come from the server under test.
constexpr const char* kLoginRefusal = R"({"r":-1,"uuid":"","level":0,"url":"","did":0,"err_text":""})";

/// The server started for real over the session test accounts.
class BadInput : public ::testing::Test {
  protected:
    // The callback creates the main database from the "users/sessions" data, which holds the
    // account "vis" that ExpectServing logs in with.
    BadInput() : server_([](SqliteFolder& db) { db.CreateMain("users/sessions"); }) {}

    /// The probe and a real login still work.
    void ExpectServing() {
        // Calling this after the bad input shows that the process survived and that login still
        // reaches the database. A failed ASSERT in here leaves this helper but not the calling
        // test.
        const auto probe = server_.Call("GET", "/test");
        EXPECT_EQ(probe.status, 200);
        EXPECT_EQ(probe.body, "3");
        const auto login = server_.Call("POST", "/veskora/login", R"({"username":"vis","password":"pw-vis"})");
        EXPECT_EQ(login.status, 200);
        // With exceptions turned off, a body that is not JSON parses to a discarded value, which
        // is_object then reports as a test failure.
        const auto doc = json::parse(login.body, nullptr, false);
        ASSERT_TRUE(doc.is_object()) << login.body;
        EXPECT_EQ(doc["r"], 0) << login.body;
    }

    TestServer server_;
};

/// An answer with the export file's name (the request's start time) blanked out.
std::string Normalized(std::string body) {
    // The digits up to the first dot are replaced, so "fileId":"17.csv" becomes "fileId":"N.csv".
    // Without this, two exports started at different times would never compare equal.
    return std::regex_replace(body, std::regex(R"("fileId":"[0-9]+\.)"), R"("fileId":"N.)");
}

// Nested(2) is "[[]]". At depth 100000 it is valid JSON of 200000 bytes, which would exhaust the
// stack of a parser that recurses without a limit.
std::string Nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST_F(BadInput, BodiesThatDecodeToNothingGetTheEmptyRequestAnswer) {
    // Just under the default body limit of 1 MiB (larger bodies are refused with 413).
    const std::string huge_text((1u << 20) - 16, 'a');
    // The huge member body is 1048560 letters plus 8 characters of JSON, 1048568 bytes in all, so
    // it stays 8 bytes below the limit and reaches the route instead of a 413. Bodies with a NUL
    // are built with an explicit length, because a string made from a plain literal would end at
    // the NUL.
    const std::vector<std::pair<std::string, std::string>> bodies = {
        {"not json", "<html>hello</html>"},
        {"truncated", R"({"username":"alice","password":"pw-al)"},
        {"truncated escape", R"({"username":"\u12)"},
        {"deep array", Nested(100000)},
        {"deep in member", R"({"username":)" + Nested(100000) + "}"},
        {"deep object", std::string(100000, '{')},
        {"huge unknown member", R"({"x":")" + huge_text + R"("})"},
        {"huge not json", huge_text},
        {"wrong kinds", R"({"username":5,"password":["pw"],"opuser":{"a":1},"uuid":true,"r1":null})"},
        {"raw NUL", std::string("{\"username\":\"al\0ice\",\"password\":\"x\"}", 36)},
        {"NUL only", std::string(16, '\0')},
        {"invalid UTF-8 outside texts", "\xff\xfe{}"},
        {"number overflow", R"({"username":1e999999,"password":-1e999999})"},
        {"top-level list", R"([{"username":"vis","password":"pw-vis"}])"},
        {"empty", ""},
    };
    const std::vector<std::string> routes = {"login",
                                             "page_setting",
                                             "refreshUser",
                                             "loginOut",
                                             "get_page_setting",
                                             "getWellHistory",
                                             "getWell",
                                             "getWellRealData",
                                             "exportWellHistory",
                                             "getWellNames",
                                             "getWellEx",
                                             "get_well_es",
                                             "getUsers",
                                             "postUser",
                                             "registerUser",
                                             "veskAddUser",
                                             "veskUserAuth",
                                             "getuh",
                                             "getMenu",
                                             "getNotify",
                                             "getUserLoginCnt",
                                             "getUserLoginCntCsv",
                                             "get_cmr",
                                             "get_well_cur_data",
                                             "getWellAnalysisResult"};
    // The answer of each route to "{}" is the reference, kept at the same index as the route. Bad
    // bodies must give the same text, so no route needs its own expected answer here.
    std::vector<std::string> empty_answers;
    for (const auto& route : routes) {
        empty_answers.push_back(Normalized(server_.Call("POST", "/veskora/" + route, "{}").body));
    }
    EXPECT_EQ(empty_answers[0], kLoginRefusal);

    for (const auto& [name, body] : bodies) {
        // The huge bodies go to two routes only, to keep the test quick.
        const size_t route_count = body.size() > (512u << 10) ? 2 : routes.size();
        // The limit is 524288 bytes: the 200000-byte nested arrays still go to all routes, while
        // the bodies of about 1 MiB go to login and page_setting, the first two in the list.
        for (size_t i = 0; i < route_count; ++i) {
            SCOPED_TRACE(name + " to " + routes[i]);
            const auto reply = server_.Call("POST", "/veskora/" + routes[i], body);
            EXPECT_EQ(reply.status, 200);
            // A body that is not valid JSON leaves every member empty; so do wrong kinds and
            // texts that cannot be held.
            EXPECT_EQ(Normalized(reply.body), empty_answers[i]);
        }
    }
    ExpectServing();
}

TEST_F(BadInput, OddTextsReachTheDatabaseAsValues) {
    // Names as JSON escapes (decoded into the request) and as raw bytes in the body.
    const std::vector<std::pair<std::string, std::string>> names = {
        {R"(vis\u0000)", std::string("vis\0", 4)},
        {R"(vis\ufffd)", "vis\xff\xfe"},
        {"vis' OR '1'='1", "vis' OR '1'='1"},
        {R"(\udbff\udfff)", "\xed\xa0\x80"},
        {R"(\udc00vis\ud800)", "\xEF\xBF\xBDvis\xEF\xBF\xBD"},  // lone surrogates read as U+FFFD
        {std::string(1u << 18, 'v'), std::string(1u << 18, 'v')},
        {R"(\u00e9\u4e2d\ud83d\ude00)", "\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80"},
    };
    for (const auto& [escaped, raw] : names) {
        for (const auto& name : {escaped, raw}) {
            SCOPED_TRACE(name.substr(0, 20));
            for (const std::string route : {"login", "get_page_setting", "page_setting"}) {
                // The name goes in without escaping, so the first form of a pair is decoded by the
                // JSON parser and the second arrives as raw bytes. It fills both username and
                // opuser, since the routes differ in which member they read. The longest name
                // appears twice and makes a body of a little over 512 KiB, still under the limit.
                const std::string body =
                    R"({"username":")" + name + R"(","password":"pw-vis","opuser":")" + name + R"("})";
                const auto reply = server_.Call("POST", "/veskora/" + route, body);
                EXPECT_EQ(reply.status, 200);
                const auto doc = json::parse(reply.body, nullptr, false);
                ASSERT_TRUE(doc.is_object()) << reply.body.substr(0, 200);
                // "vis\u0000" is not the account "vis": a text is bound whole, NUL included.
                if (route != "get_page_setting") {
                    // For login and page_setting success is r equal to 0, so any other value is a
                    // refusal. The settings read is held to status 200 and a JSON object.
                    EXPECT_NE(doc["r"], 0) << reply.body;
                }
            }
        }
    }
    ExpectServing();
}

// Methods do not matter to the routes: DELETE and even BREW are answered with 200. An encoded
// slash in the path still finds the login route, whereas an encoded NUL at its end gives 404.
TEST_F(BadInput, OddPathsAndMethods) {
    struct Case {
        std::string request;
        std::string answer;  ///< the start of the answer; "" for a closed connection
    };
    // The same 200000 letters are sent as a path, which matches no route and gives 404, and as a
    // query of /test, which gives 200. Length alone is thus no reason for a refusal.
    const std::string long_path(200000, 'a');
    // A chunk size that is not hexadecimal, and a body that ends before its Content-Length, close
    // the connection without an answer. A readable but enormous chunk size gets 413. Two differing
    // Content-Length headers, or a negative one, get 400.
    const std::vector<Case> cases = {
        {"DELETE /veskora/login HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}", "HTTP/1.1 200 OK\r\n"},
        {"BREW /test HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 200 OK\r\n"},
        {"OPTIONS * HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 400 Bad Request\r\n"},
        {"GET /veskora/login%00 HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 404 Not Found\r\n"},
        {"GET /veskora%2Flogin HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 200 OK\r\n"},
        {"GET /" + long_path + " HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 404 Not Found\r\n"},
        {"GET /test?" + long_path + " HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 200 OK\r\n"},
        {"GET /\xff\xfe HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 404 Not Found\r\n"},
        {"GET /test HTTP/9.9\r\nHost: x\r\n\r\n", "HTTP/1.1 400 Bad Request\r\n"},
        {"GET /test\r\n\r\n", "HTTP/1.1 400 Bad Request\r\n"},
        {std::string("GET /test HTTP/1.1\r\nHost: \0\r\n\r\n", 32), "HTTP/1.1 400 Bad Request\r\n"},
        {"POST /test HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nabc",
         "HTTP/1.1 400 Bad Request\r\n"},
        {"POST /test HTTP/1.1\r\nHost: x\r\nContent-Length: -1\r\n\r\n", "HTTP/1.1 400 Bad Request\r\n"},
        {"POST /veskora/login HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", ""},
        {"POST /veskora/login HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nffffffffffffffff\r\n",
         "HTTP/1.1 413 Payload Too Large\r\n"},
        {"POST /veskora/login HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{\"username\":", ""},
        {"\r\n\r\n\r\n", "HTTP/1.1 400 Bad Request\r\n"},
        {std::string(1000, '\0'), "HTTP/1.1 400 Bad Request\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request.substr(0, 80));
        RawConnection conn(server_.api_port());
        conn.Send(c.request);
        // Half-close so that a server waiting for more of the request sees the end.
        conn.CloseWrite();
        const std::string got = conn.ReadAll();
        // The empty answer needs its own exact check, because starts_with("") holds for any text
        // and would let an unexpected answer pass.
        if (c.answer.empty()) {
            EXPECT_EQ(got, "");
        } else {
            EXPECT_TRUE(got.starts_with(c.answer)) << got.substr(0, 200);
        }
    }
    ExpectServing();
}

TEST_F(BadInput, ClientsThatNeverFinishDoNotStopOthers) {
    // Connections that stop inside the request line, the headers and the body, held open while
    // other clients are served.
    std::vector<std::unique_ptr<RawConnection>> stalled;
    for (int i = 0; i < 64; ++i) {
        // Even numbers go to the download port and odd ones to the API port, 32 each. With the
        // switch on i % 4, the unfinished request lines and bodies land on the download port, the
        // unfinished headers and chunks on the API port.
        auto conn = std::make_unique<RawConnection>(i % 2 ? server_.api_port() : server_.download_port());
        switch (i % 4) {
            case 0:
                conn->Send("GET /te");
                break;
            case 1:
                conn->Send("POST /veskora/login HTTP/1.1\r\nHost: x\r\nX-Slow: a");
                break;
            case 2:
                conn->Send("POST /veskora/login HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\n{\"us");
                break;
            default:
                // The size line is hexadecimal, so 16 bytes are announced and none follow.
                conn->Send("POST /veskora/login HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n10\r\n");
                break;
        }
        stalled.push_back(std::move(conn));
    }
    for (int i = 0; i < 3; ++i) ExpectServing();
    // The download port is asked directly, as half of the stalled connections sit there.
    EXPECT_EQ(HttpCall(server_.download_port(), "GET", "/test").body, "3");
    // The stalled connections got nothing, and finishing one of them still gets its answer.
    stalled[0]->Send("st HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(stalled[0]->ReadAll().starts_with("HTTP/1.1 200 OK\r\n"));
}

TEST_F(BadInput, BrokenWebSocketCommandsEndOnlyTheirSubscription) {
    // The handshake itself is correct and must give 101, so whatever happens afterwards is due to
    // the frame.
    const std::string handshake =
        "GET /ws HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\nOrigin: http://x\r\n\r\n";
    const std::string mask = "\x01\x02\x03\x04";
    // WebSocket clients must mask their payload by XOR with a repeating four-byte key: "{" (0x7b)
    // becomes 0x7a under the first byte, 0x01. The payload is taken by value and changed in place.
    auto masked = [&](std::string payload) {
        for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(payload[i] ^ mask[i % 4]);
        return payload;
    };
    // Byte 0x81 is a final text frame, 0x88 a close frame. The next byte is the mask bit 0x80 plus
    // the length, so 0x88 there means 8 masked bytes and 0xff a 64-bit length that follows. The
    // frame "cut off" announces 16 bytes (0x90) and sends 4.
    const std::vector<std::pair<std::string, std::string>> frames = {
        {"unmasked", "\x81\x02{}"},
        {"not JSON", "\x81\x88" + mask + masked("not json")},
        {"wrong kinds", "\x81\x8a" + mask + masked("{\"id\":[1]}")},
        {"length beyond the limit", std::string("\x81\xff\x7f\xff\xff\xff\xff\xff\xff\xff", 10) + mask},
        {"cut off", "\x81\x90" + mask + "{\"id"},
        {"close first", "\x88\x80" + mask},
        {"nothing", ""},
    };
    for (const auto& [name, frame] : frames) {
        SCOPED_TRACE(name);
        RawConnection conn(server_.api_port());
        conn.Send(handshake);
        EXPECT_TRUE(conn.ReadUntil("\r\n\r\n").starts_with("HTTP/1.1 101 Switching Protocols\r\n"));
        conn.Send(frame);
        conn.CloseWrite();
        // The offset is the end of the 101 answer, counted from its first byte, plus 4 for the
        // blank line. It therefore fits a ReadAll that returns the handshake answer as well as
        // what came after it.
        const std::string rest = conn.ReadAll().substr(conn.ReadUntil("\r\n\r\n").find("\r\n\r\n") + 4);
        // No subscription starts: nothing but an optional close frame comes back.
        EXPECT_TRUE(rest.empty() || static_cast<unsigned char>(rest[0]) == 0x88) << rest.substr(0, 40);
    }
    ExpectServing();
}

}  // namespace
}  // namespace vesk::test
