// Serving with the whole server: the listeners, the background work beside them, the exit.
#include "app/serve.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/test_server.hpp"

namespace vesk::test {
namespace {

TEST(Serve, FailingListenersPrintTheirTextsAndEndWithFailure) {
    TestServer server;  // holds both ports
    const app::ServeOptions options{"127.0.0.1", server.api_port(), server.download_port()};
    EXPECT_EQ(app::Serve(server.services(), options), 1);
    const std::string text = server.ConsoleText();
    const std::string download_error =
        "listen tcp 127.0.0.1:" + std::to_string(server.download_port()) + ": bind: address already in use";
    EXPECT_NE(text.find(download_error), std::string::npos) << text;
    EXPECT_EQ(text.find(download_error + "\n"), std::string::npos) << text;
    std::string rest = text;
    rest.erase(rest.find(download_error), download_error.size());
    // The battery collector's first pass runs beside the listeners; Serve joins it on its way out.
    for (const std::string line : {"battery collect begin\n", "battery collect end\n"}) {
        const auto at = rest.find(line);
        ASSERT_NE(at, std::string::npos) << text;
        rest.erase(at, line.size());
    }
    EXPECT_EQ(rest, "listen server ...\n服务器错误\n");
}

}  // namespace
}  // namespace vesk::test
