/*
 * Checks which warning texts getNotify and getNotify_en join for a user, and what they answer and
 * log when the query fails.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/route_server.hpp"

namespace vesk::test {
namespace {

TEST(NotifyTest, TextsForTheUserOrTheirSuperior) {
    RouteServer srv;
    srv.Exec(
        "INSERT INTO warning (warning, username, uppername) VALUES"
        "('A', 'bob', 'boss'), ('B', 'carl', 'bob'), ('C', 'bobby', 'x'), (NULL, 'bob', 'x'),"
        "('D', 'carl', 'dan'), ('E<', NULL, 'bob');"
        "INSERT INTO warning_en (warning, username, uppername) VALUES ('en-A', 'bob', 'boss'), ('en-D', 'dan', 'x');");
    struct Case {
        const char* route;
        std::string body;
        const char* data;
    };
    // "bob" gets A by username, B and E by uppername, and C because "bobby" contains "bob". An
    // empty or unreadable name and "admin" get all texts. The NULL warning adds nothing, each text
    // is followed by two blanks, and "<" arrives as an escape.
    const Case cases[] = {
        {"getNotify", R"({"username":"bob"})", "A  B  C  E\\u003c  "},
        {"getNotify", R"({"username":"nobody"})", ""},
        {"getNotify", R"({"username":""})", "A  B  C  D  E\\u003c  "},
        {"getNotify", "not json", "A  B  C  D  E\\u003c  "},
        {"getNotify", R"({"username":"admin"})", "A  B  C  D  E\\u003c  "},
        {"getNotify_en", R"({"username":"bob"})", "en-A  "},
        {"getNotify_en", R"({"username":"carl"})", ""},
        {"getNotify_en", "{}", "en-A  en-D  "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(srv.CallRaw(c.route, c.body).body, std::string(R"({"data":")") + c.data + "\"}")
            << c.route << " " << c.body;
    }
    EXPECT_NE(srv.Lines().find("getNotify_en recv req end"), std::string::npos);

    // Without its table the query fails; the reply is then the same as for a user without
    // warnings, and only the log tells them apart.
    srv.Exec("DROP TABLE warning_en;");
    EXPECT_EQ(srv.CallRaw("getNotify_en", R"({"username":"bob"})").body, R"({"data":""})");
    const std::string lines = srv.Lines();
    EXPECT_NE(lines.find("getNotify_en db query err:"), std::string::npos);
    // The failed request logs its begin line but no end line, hence one more begin than ends.
    EXPECT_EQ(Occurrences(lines, "getNotify_en recv req begin"), Occurrences(lines, "getNotify_en recv req end") + 1);
}

}  // namespace
}  // namespace vesk::test
