/*
 * Tests the paged list of authorization positions and its export as a workbook. Both read the same
 * seeded table, newest first, and skip a row that cannot be read; the list answers JSON, while the
 * export saves a file and answers its name. The tests therefore compare the list with expected
 * records and open the saved file from the download folder. The list checks user, token and role;
 * the export is called here without them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/route_server.hpp"
#include "support/xlsx_reader.hpp"

namespace vesk::test {
namespace {

using nlohmann::json;

class AuthPositionsTest : public ::testing::Test {
  protected:
    AuthPositionsTest() : srv_("instruments/positions"), token_(srv_.Session("auth", "授权管理员")) {}

    // Sets the user and token last, replacing the body's own; requests with wrong credentials must
    // use CallRaw instead.
    json Page(json body) const {
        body["opuser"] = "auth";
        body["opuser_uuid"] = token_;
        return srv_.Call("getAuthHisPos", body);
    }
    // Also works when data is null: iterating a null json runs no step, and the result is empty.
    static std::vector<std::string> Series(const json& resp) {
        std::vector<std::string> out;
        for (const auto& d : resp["data"]) out.push_back(d["series"]);
        return out;
    }

    // Must be declared before token_, whose initialiser opens a session on this server; members
    // are initialised in declaration order.
    RouteServer srv_;
    std::string token_;
};

TEST_F(AuthPositionsTest, PagesByAuthorizationTimeAndLeavesOutUnreadableRows) {
    const json page1 = Page({{"index", 1}, {"count", 10}});
    EXPECT_EQ(page1["total"], 24);
    // Nine records on a page of ten: the unreadable row is counted in the total and uses up its
    // place, though it is not answered. The 24 rows are 23 readable ones and this one.
    EXPECT_EQ(Series(page1), (std::vector<std::string>{"A23", "A22", "A21", "A20", "A19", "A18", "A17", "A16", "A15"}));
    EXPECT_EQ(page1["data"][0], json::parse(R"({"series":"A23","instrument_id":"I23",
        "auth_date":"2024-03-23T09:05:01Z","expire_date":"2025-03-23T09:05:01Z","longitude":"116.1","latitude":"39.9",
        "auth_mark":"2","authorizer":"auth23","report_longitude":"116.40","report_latitude":"39.91","x":"512.50",
        "y":"0.00","wellname":"W23"})"));
    EXPECT_NE(srv_.Lines().find("getAuthHisPos scan err:"), std::string::npos);

    const json page3 = Page({{"index", 3}, {"count", 10}});
    EXPECT_EQ(page3["total"], 24);
    EXPECT_EQ(Series(page3), (std::vector<std::string>{"A4", "A3", "A2", "A1"}));
    EXPECT_EQ(page3["data"][0]["report_longitude"], "100.10");
    // At ten per page, 24 rows fill three pages. Beyond them data is null but the total stays.
    for (const int index : {4, 9}) {
        EXPECT_EQ(Page({{"index", index}, {"count", 10}}), json::parse(R"({"data":null,"total":24})")) << index;
    }
    // The filter matches part of the series: A1 and A10 to A19 make 11. Adding I12 narrows them to
    // one.
    EXPECT_EQ(Page({{"sid", "A1"}, {"index", 1}, {"count", 20}})["total"], 11);
    EXPECT_EQ(Page({{"sid", "A1"}, {"iid", "I12"}, {"index", 1}, {"count", 20}})["total"], 1);
    EXPECT_EQ(Page({{"sid", "nothing"}, {"index", 1}, {"count", 10}}), json::parse(R"({"data":null,"total":0})"));
}

TEST_F(AuthPositionsTest, RefusalsAndFailuresAnswerNoBody) {
    const std::string manager = srv_.Session("boss", "部门经理");
    // Counts the end lines so far, so that the check after the loop shows that no refused request
    // logged one.
    const std::size_t ends = Occurrences(srv_.Lines(), "getAuthHisPos recv req end");
    const std::string bodies[] = {
        json{{"opuser", "auth"}, {"opuser_uuid", token_}, {"index", 0}, {"count", 10}}.dump(),
        json{{"opuser", "boss"}, {"opuser_uuid", manager}, {"index", 1}, {"count", 10}}.dump(),
        json{{"opuser", "auth"}, {"opuser_uuid", "wrong"}, {"index", 1}, {"count", 10}}.dump(),
        "not json",
    };
    for (const auto& body : bodies) {
        const auto reply = srv_.CallRaw("getAuthHisPos", body);
        EXPECT_EQ(reply.status, 200) << body;
        EXPECT_EQ(reply.body, "") << body;
    }
    EXPECT_EQ(Occurrences(srv_.Lines(), "getAuthHisPos recv req end"), ends);

    // A count that fails is not reported: total 0 and an empty page.
    srv_.Exec("ALTER TABLE analysis_result_authorize RENAME TO gone;");
    EXPECT_EQ(Page({{"index", 1}, {"count", 10}}), json::parse(R"({"data":null,"total":0})"));
    EXPECT_EQ(srv_.CallRaw("getAuthorizePosCsv", "{}").body, "");
    EXPECT_NE(srv_.Lines().find("getAuthorizePosCsv query err:"), std::string::npos);
}

TEST_F(AuthPositionsTest, WorkbookHoldsEveryReadableRowNewestFirst) {
    // Read before the call because the file is named after the clock in nanoseconds; the clock
    // stands still during the call, so the name can be predicted.
    const auto start = srv_.clock().Now();
    const json resp = srv_.Call("getAuthorizePosCsv", json::object());
    const std::string file_id = resp["fileId"];
    EXPECT_EQ(file_id,
              std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count()) +
                  ".xlsx");
    const auto book = ReadXlsx(srv_.server().download_folder() / file_id);
    EXPECT_EQ(book.sheets, std::vector<std::string>{"sheet1"});
    // One header row and the 23 readable records; the export has no pages and skips the unreadable
    // row too.
    ASSERT_EQ(book.rows.size(), 24u);
    std::vector<std::string> header;
    for (const auto& cell : book.rows[0]) header.push_back(cell.text);
    EXPECT_EQ(header,
              (std::vector<std::string>{"仪器系列号", "仪器编码", "授权时间", "到期时间", "授权经度", "授权纬度",
                                        "使用经度", "使用纬度", "井名", "大地坐标X", "大地坐标Y", "工作字", "授权人"}));
    std::vector<std::string> first;
    for (const auto& cell : book.rows[1]) first.push_back(cell.text);
    EXPECT_EQ(first, (std::vector<std::string>{"A23", "I23", "2024-03-23T09:05:01Z", "2025-03-23T09:05:01Z", "116.1",
                                               "39.9", "116.40", "39.91", "W23", "512.50", "0.00", "2", "auth23"}));
    for (std::size_t r = 1; r < book.rows.size(); ++r) {
        // Row 1 holds A23 and row 23 holds A1, so the number is 24 minus the row index.
        EXPECT_EQ(book.rows[r][0].text, "A" + std::to_string(24 - r));
    }
    for (const auto& row : book.rows) {
        for (const auto& cell : row) {
            // Type "s" marks a shared string: numbers and dates are written as text as well, and
            // the header carries the same style as the data.
            EXPECT_EQ(cell.type, "s") << cell.ref;
            const auto& style = book.styles.at(cell.style);
            EXPECT_EQ(style.font_name, "宋体");
            EXPECT_EQ(style.font_size, "11");
            EXPECT_EQ(style.horizontal, "center");
            EXPECT_EQ(style.vertical, "center");
        }
    }

    // Moves the clock so that the second workbook gets a name of its own.
    srv_.clock().Advance(std::chrono::seconds(1));
    const json filtered = srv_.Call("getAuthorizePosCsv", {{"sid", "A1"}, {"iid", "I1"}});
    const auto some = ReadXlsx(srv_.server().download_folder() / filtered["fileId"].get<std::string>());
    // The header and the 11 series containing A1; their instruments, I1 and I10 to I19, all
    // contain I1.
    ASSERT_EQ(some.rows.size(), 12u);
    EXPECT_EQ(some.rows[1][0].text, "A19");
    EXPECT_EQ(some.rows[11][0].text, "A1");
}

TEST_F(AuthPositionsTest, UnsavableWorkbookAnswersAnEmptyName) {
    std::filesystem::remove_all(srv_.server().download_folder());
    // Puts a plain file where the folder was, so that no workbook can be created below that path.
    // The temporary stream is closed at the end of the statement, before the route is called.
    std::ofstream(srv_.server().download_folder()) << "not a folder";
    EXPECT_EQ(srv_.CallRaw("getAuthorizePosCsv", "{}").body, R"({"fileId":""})");
    EXPECT_NE(srv_.Lines().find("xlsx save err:"), std::string::npos);
}

}  // namespace
}  // namespace vesk::test
