/*
 * Registers JSON routes on a running test server and checks the begin and end lines written around
 * each call. Two specializations stand in for the codec: the raw body becomes the request's text,
 * and the reply is built as a one-field JSON string. One server carries three routes, writing to
 * the console, writing under a label of its own, and throwing. They are called in turn, and a last
 * request shows that the server still answers after the throw.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <tuple>

#include "core/http/router.hpp"
#include "support/test_server.hpp"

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
template <>
std::string vesk::model::Encode<vesk::test::EchoResp>(const vesk::test::EchoResp& value) {
    return "{\"text\":\"" + value.text + "\"}";
}

namespace vesk::test {
namespace {

TEST(JsonRoute, BeginAndEndLinesFrameTheCall) {
    TestServer server;
    auto& router = server.services().router;
    core::http::JsonOptions<EchoReq> on_console;
    on_console.lines = core::http::Lines::kStdout;
    router.Json<EchoReq>(
        "echo",
        [&server](const EchoReq& req) {
            // The handler moves the test clock by 1234567 µs, so the end line must say 1234 ms:
            // the remaining 567 µs are dropped, not rounded up to 1235.
            server.clock().Advance(std::chrono::microseconds(1234567));
            return EchoResp{req.text + "%"};
        },
        on_console);
    core::http::JsonOptions<EchoReq> labelled;
    labelled.label = "otherLabel";
    router.Json<EchoReq>(
        "echo_log", [](const EchoReq& req) { return EchoResp{req.text}; }, labelled);
    router.Json<EchoReq>("echo_fault", [](const EchoReq&) -> EchoResp { throw std::runtime_error("fault"); });

    const auto reply = HttpCall(server.download_port(), "GET", "/veskora/echo", "abc");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "{\"text\":\"abc%\"}");
    EXPECT_EQ(reply.Header("Content-Type"), "text/plain; charset=utf-8");
    const std::regex console_lines(
        "echo recv req begin \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\necho recv req end, use time: 1234 ms\n");
    // regex_match must cover the whole console text, so one extra line there fails the test too.
    EXPECT_TRUE(std::regex_match(server.ConsoleText(), console_lines)) << server.ConsoleText();

    EXPECT_EQ(server.Call("POST", "/veskora/echo_log", "x").body, "{\"text\":\"x\"}");
    std::stringstream log;
    log << std::ifstream(server.folder() / "logs" / "veskora.log").rdbuf();
    EXPECT_NE(log.str().find("otherLabel recv req begin "), std::string::npos) << log.str();
    // This handler leaves the clock alone, hence 0 ms.
    EXPECT_NE(log.str().find("otherLabel recv req end, use time: 0 ms"), std::string::npos) << log.str();

    testing::internal::CaptureStderr();
    // A handler that throws gives the caller status 0, not an HTTP error code.
    EXPECT_EQ(server.Call("POST", "/veskora/echo_fault").status, 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(server.Call("POST", "/test").status, 200);
}

}  // namespace
}  // namespace vesk::test
