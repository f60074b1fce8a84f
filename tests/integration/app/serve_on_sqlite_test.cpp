/*
 * Starts the whole test server on a SQLite main database, then checks its console text, a loaded
 * well name and both ports.
 */
#include <gtest/gtest.h>

#include "support/test_server.hpp"

namespace vesk {
namespace {

TEST(ServeOnSqlite, StartsUpLoadsWellNamesAndServesBothPorts) {
    test::TestServer server([](test::SqliteFolder& db) { db.CreateMain("core/register"); });
    const std::string printed = server.ConsoleText();
    EXPECT_NE(printed.find("connect success!\n"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("password"), std::string::npos);

    // value_or turns a name that was not loaded into a readable mismatch.
    EXPECT_EQ(server.services().well_names.DbName("顺北5-1").value_or(""), "SB51_NEW");
    for (auto port : {server.api_port(), server.download_port()}) {
        const auto reply = test::HttpCall(port, "GET", "/test");
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, "3");
    }
}

}  // namespace
}  // namespace vesk
