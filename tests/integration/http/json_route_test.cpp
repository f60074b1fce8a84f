/*
 * Runs routes registered with router.Json on a test server and checks the lines printed before and
 * after a call. A request body goes through the Decode specialisation into an EchoReq, the handler
 * turns that into an EchoResp, and the Encode specialisation makes the reply body. Elapsed times
 * follow the server's own clock, which moves only when a handler advances it, so the tests can
 * expect exact milliseconds.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <tuple>

#include "http/router.hpp"
#include "support/http_test_server.hpp"
#include "support/temp_dir.hpp"

namespace vesk::test {
struct EchoReq {
    std::string text;
    static constexpr auto kJson = std::make_tuple(model::json::F("text", &EchoReq::text));
};
struct EchoResp {
    std::string text;
    static constexpr auto kJson = std::make_tuple(model::json::F("text", &EchoResp::text));
};
}  // namespace vesk::test

// The body itself as the request's text, so the frame is seen apart from the codec.
template <>
vesk::test::EchoReq vesk::model::Decode<vesk::test::EchoReq>(std::string_view body) {
    return {std::string(body)};
}
// Both specialisations stand before the tests because C++ wants an explicit specialisation
// declared before a use that would instantiate the primary template. The text is joined in without
// JSON escaping, so the texts sent here hold no quote or backslash.
template <>
std::string vesk::model::Encode<vesk::test::EchoResp>(const vesk::test::EchoResp& value) {
    return "{\"text\":\"" + value.text + "\"}";
}

namespace vesk::test {
namespace {

/// Whether the text has the form 2024-03-07 09:05:01.
bool IsDateTime(std::string_view text) {
    // A "d" stands for one digit and other characters for themselves. Only the form is tested:
    // 2024-99-99 99:99:99 would pass.
    constexpr std::string_view kForm = "dddd-dd-dd dd:dd:dd";
    if (text.size() != kForm.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (kForm[i] == 'd' ? (text[i] < '0' || text[i] > '9') : text[i] != kForm[i]) return false;
    }
    return true;
}

/// Expects the printed text to be `before`, a date-time, then `after`.
void ExpectAroundDateTime(const std::string& printed, const std::string& before, const std::string& after) {
    // Stops here on a wrong length, since substr below would throw if the text were shorter than
    // `before`. 19 is the length of the date-time form.
    ASSERT_EQ(printed.size(), before.size() + 19 + after.size()) << printed;
    EXPECT_TRUE(printed.starts_with(before)) << printed;
    EXPECT_TRUE(IsDateTime(printed.substr(before.size(), 19))) << printed;
    EXPECT_TRUE(printed.ends_with(after)) << printed;
}

TEST(JsonRoute, BeginAndEndLinesFrameTheCall) {
    HttpTestServer server;
    auto& router = server.router();
    http::JsonOptions<EchoReq> on_console;
    on_console.lines = http::Lines::kStdout;
    router.Json<EchoReq>(
        "echo",
        [&server](const EchoReq& req) {
            // 1234567 microseconds are 1234.567 ms; the end line below shows 1234, so the fraction
            // is cut off.
            server.clock().Advance(std::chrono::microseconds(1234567));
            return EchoResp{req.text + "%"};
        },
        on_console);
    http::JsonOptions<EchoReq> labelled;
    labelled.label = "otherLabel";
    router.Json<EchoReq>("echo_log", [](const EchoReq& req) { return EchoResp{req.text}; }, labelled);
    // The return type is spelled out because a body that only throws would be deduced as void.
    router.Json<EchoReq>("echo_fault", [](const EchoReq&) -> EchoResp { throw std::runtime_error("fault"); });

    const auto reply = HttpCall(server.download_port(), "GET", "/veskora/echo", "abc");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "{\"text\":\"abc%\"}");
    EXPECT_EQ(reply.Header("Content-Type"), "text/plain; charset=utf-8");
    ExpectAroundDateTime(server.ConsoleText(), "echo recv req begin ", "\necho recv req end, use time: 1234 ms\n");

    EXPECT_EQ(server.Call("POST", "/veskora/echo_log", "x").body, "{\"text\":\"x\"}");
    // This route keeps the default for `lines`, and its lines are looked for in the log file,
    // under the label instead of the route name.
    const std::string log = test::ReadFile(server.folder() / "logs" / "veskora.log");
    EXPECT_NE(log.find("otherLabel recv req begin "), std::string::npos) << log;
    EXPECT_NE(log.find("otherLabel recv req end, use time: 0 ms"), std::string::npos) << log;

    // Keeps what the throwing handler causes on stderr out of the test output; the capture lasts
    // until GetCapturedStderr, whose text is dropped.
    testing::internal::CaptureStderr();
    EXPECT_EQ(server.Call("POST", "/veskora/echo_fault").status, 0);
    testing::internal::GetCapturedStderr();
    // A normal answer after the exception shows that the server goes on serving.
    EXPECT_EQ(server.Call("POST", "/test").status, 200);
}

// An announcing route prints its line first, whichever way its begin and end lines go.
TEST(JsonRoute, AnnouncementPrecedesTheBeginLine) {
    HttpTestServer server;
    auto& router = server.router();
    http::JsonOptions<EchoReq> on_console;
    on_console.lines = http::Lines::kStdout;
    on_console.announce = "echo----";
    router.Json<EchoReq>("echo", [](const EchoReq& req) { return EchoResp{req.text}; }, on_console);
    http::JsonOptions<EchoReq> quiet;
    quiet.lines = http::Lines::kNone;
    quiet.announce = "quiet----";
    router.Json<EchoReq>("quiet", [](const EchoReq& req) { return EchoResp{req.text}; }, quiet);

    EXPECT_EQ(server.Call("POST", "/veskora/echo", "a").body, "{\"text\":\"a\"}");
    const std::string printed = server.ConsoleText();
    ExpectAroundDateTime(printed, "echo----\necho recv req begin ", "\necho recv req end, use time: 0 ms\n");

    EXPECT_EQ(server.Call("POST", "/veskora/quiet", "b").body, "{\"text\":\"b\"}");
    // The console text accumulates over calls, so the quiet route has added its announcement and
    // nothing else.
    EXPECT_EQ(server.ConsoleText(), printed + "quiet----\n");
}

}  // namespace
}  // namespace vesk::test
