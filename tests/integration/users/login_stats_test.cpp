/*
 * Checks the login statistics, both as paged JSON and as a downloadable workbook, against a
 * history where user k has exactly k logins. The number in a name is therefore also its expected
 * count, so a wrong grouping or a row from another user shows at once. Both routes read the
 * history table, and the workbook is also written to the server's download folder. Tests that drop
 * the table or delete the folder don't disturb the others, since each test gets a new fixture and
 * server.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/route_server.hpp"
#include "support/xlsx_reader.hpp"

namespace vesk::test {
namespace {

using nlohmann::json;

/// "user01" ... "user25": user k has k logins on 2024-05-(k) at 10:00:00; plus one change row.
std::string Logins() {
    // The change row comes first so that each login row can follow with a leading comma. It also
    // must not be counted: user01 keeps one login although it has two rows.
    std::string sql =
        "INSERT INTO user_op_history (username, time, op_type, op_text) VALUES ('user01', "
        "'2024-05-01 11:00:00', 10002, 'x')";
    for (int k = 1; k <= 25; ++k) {
        char name[16], time[32];
        std::snprintf(name, sizeof name, "user%02d", k);
        std::snprintf(time, sizeof time, "2024-05-%02d 10:00:00", k);
        // The stored text differs from the op_text expected in the answers, which shows that the
        // route doesn't take it from these rows.
        for (int i = 0; i < k; ++i) sql += std::string(",('") + name + "','" + time + "',1,'other text')";
    }
    return sql + ";";
}

// Null data becomes an empty list, so one comparison serves pages with and without rows.
std::vector<std::string> LoginNames(const json& data) {
    std::vector<std::string> out;
    if (data.is_null()) return out;
    for (const auto& d : data) out.push_back(d["username"]);
    return out;
}

class LoginStatsTest : public ::testing::Test {
  protected:
    LoginStatsTest() { srv_.Exec(Logins()); }
    RouteServer srv_;
};

TEST_F(LoginStatsTest, PagesTheCountsInMemoryByNameDescending) {
    struct Case {
        int index, count;
        std::vector<std::string> names;
    };
    // Index 3 with count 10 skips 20 of 25 names and leaves five. In the last case two negatives
    // give a positive offset, (-1-1)*-5 = 10, yet the page must still be null.
    const Case cases[] = {
        {1, 10, {"user25", "user24", "user23", "user22", "user21", "user20", "user19", "user18", "user17", "user16"}},
        {3, 10, {"user05", "user04", "user03", "user02", "user01"}},
        {4, 10, {}},
        {0, 10, {}},
        {1, 0, {}},
        {-1, -5, {}},
    };
    for (const auto& c : cases) {
        const json resp = srv_.Call("getUserLoginCnt", {{"index", c.index}, {"count", c.count}});
        EXPECT_EQ(resp["total"], 25) << c.index << "/" << c.count;
        EXPECT_EQ(LoginNames(resp["data"]), c.names) << c.index << "/" << c.count;
        if (c.names.empty()) {
            EXPECT_TRUE(resp["data"].is_null());
        }
    }
    // "user2" matches user20 to user25, six names, but not user02. In descending order page 2 of
    // five skips user25 to user21 and holds user20 alone.
    EXPECT_EQ(srv_.CallRaw("getUserLoginCnt", R"({"user":"user2","index":2,"count":5})").body,
              R"({"data":[{"username":"user20","login_cnt":20,"op_text":"登录云平台系统"}],"total":6})");
}

TEST_F(LoginStatsTest, TimeWindowIsStrictAndNeedsBothBounds) {
    struct Case {
        const char* b_time;
        const char* e_time;
        int total;
    };
    // Moving each bound outwards by one second brings in user03 and user06, so 2 becomes 4. With
    // either bound empty the window is ignored and all 25 users count.
    const Case cases[] = {
        {"2024-05-03 10:00:00", "2024-05-06 10:00:00", 2},  // user04 and user05; the bounds themselves are out
        {"2024-05-03 09:59:59", "2024-05-06 10:00:01", 4},
        {"2024-05-03 10:00:00", "", 25},
        {"", "2024-05-02 00:00:00", 25},
    };
    for (const auto& c : cases) {
        const json resp =
            srv_.Call("getUserLoginCnt", {{"b_time", c.b_time}, {"e_time", c.e_time}, {"index", 1}, {"count", 30}});
        EXPECT_EQ(resp["total"], c.total) << c.b_time << " - " << c.e_time;
    }
    const json window =
        srv_.Call("getUserLoginCnt",
                  {{"b_time", "2024-05-03 10:00:00"}, {"e_time", "2024-05-06 10:00:00"}, {"index", 1}, {"count", 30}});
    EXPECT_EQ(window["data"][0]["login_cnt"], 5);
    EXPECT_EQ(window["data"][1]["login_cnt"], 4);
    EXPECT_NE(srv_.Lines().find("getUserLoginCnt recv req end"), std::string::npos);
}

TEST_F(LoginStatsTest, WorkbookHoldsEveryCountAsCentredText) {
    // Read before the call, because the file is named after the server clock's time in
    // nanoseconds.
    const auto start = srv_.clock().Now();
    const json resp = srv_.Call("getUserLoginCntCsv", {{"user", "user1"}});
    const std::string file_id = resp["fileId"];
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
    EXPECT_EQ(file_id, std::to_string(nanos) + ".xlsx");

    const auto book = ReadXlsx(srv_.server().download_folder() / file_id);
    EXPECT_EQ(book.sheets, std::vector<std::string>{"sheet1"});
    // A header and ten users: "user1" matches user10 to user19 but not user01.
    ASSERT_EQ(book.rows.size(), 11u);
    EXPECT_EQ(book.rows[0][0].text, "用户名");
    EXPECT_EQ(book.rows[0][1].text, "登录次数");
    std::map<std::string, std::string> counts;
    // Starts below the header. The map makes the check independent of row order, and its size
    // shows that no name occurs twice.
    for (std::size_t r = 1; r < book.rows.size(); ++r) counts[book.rows[r][0].text] = book.rows[r][1].text;
    EXPECT_EQ(counts.size(), 10u);
    EXPECT_EQ(counts["user10"], "10");
    EXPECT_EQ(counts["user19"], "19");
    for (const auto& row : book.rows) {
        for (const auto& cell : row) {
            // Type "s" is a shared string, so the counts are stored as text too, not as numbers.
            EXPECT_EQ(cell.type, "s") << cell.ref;
            const auto& style = book.styles.at(cell.style);
            EXPECT_EQ(style.font_name, "宋体");
            EXPECT_EQ(style.font_size, "11");
            EXPECT_EQ(style.horizontal, "center");
            EXPECT_EQ(style.vertical, "center");
        }
    }
    EXPECT_NE(std::find(book.shared.begin(), book.shared.end(), "user12"), book.shared.end());

    const auto fetched = srv_.server().Call("GET", "/file/" + file_id);
    EXPECT_EQ(fetched.status, 200);
    // An xlsx file is a zip archive, which begins with these two letters.
    EXPECT_EQ(fetched.body.substr(0, 2), "PK");
}

TEST_F(LoginStatsTest, NoMatchGivesTheHeaderAloneAndAFailedQueryNoBody) {
    const json resp = srv_.Call("getUserLoginCntCsv", {{"user", "nobody"}});
    const auto book = ReadXlsx(srv_.server().download_folder() / resp["fileId"].get<std::string>());
    ASSERT_EQ(book.rows.size(), 1u);
    EXPECT_EQ(srv_.CallRaw("getUserLoginCnt", R"({"user":"nobody","index":1,"count":5})").body,
              R"({"data":null,"total":0})");

    // Without the table both queries fail. The status stays 200, so the empty body is what tells a
    // failure from an empty result.
    srv_.Exec("DROP TABLE user_op_history;");
    for (const char* route : {"getUserLoginCnt", "getUserLoginCntCsv"}) {
        const auto reply = srv_.CallRaw(route, "{}");
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, "") << route;
    }
    const std::string lines = srv_.Lines();
    EXPECT_NE(lines.find("getUserLoginCnt query err:"), std::string::npos);
    EXPECT_NE(lines.find("getUserLoginCntCsv query err:"), std::string::npos);
    // The workbook route was called twice, but a failed query returns before the end line.
    EXPECT_EQ(Occurrences(lines, "getUserLoginCntCsv recv req end"), 1u);
}

TEST_F(LoginStatsTest, UnsavableWorkbookAnswersNoName) {
    // With its folder gone the workbook can't be saved, and the answer must not name a file that
    // can't be fetched.
    std::filesystem::remove_all(srv_.server().download_folder());
    EXPECT_EQ(srv_.CallRaw("getUserLoginCntCsv", "{}").body, R"({"fileId":""})");
    EXPECT_NE(srv_.Lines().find("xlsx save err:"), std::string::npos);
}

}  // namespace
}  // namespace vesk::test
