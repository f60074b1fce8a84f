// The history page over loopback HTTP on SQLite files.
#include <algorithm>
#include <string>
#include <vector>

#include "integration/wells/well_data_fixture.hpp"
#include "shared/display.hpp"
#include "shared/services.hpp"

namespace vesk::test {
namespace {

using nlohmann::json;

// 45 distinct rows of code 1, one a minute from 10:00, the value being the row's number.
const std::string k45Rows =
    test::InsertRows("DECODETABLE ([4301],[4303],[4304],[4305],[4306],[4307],[4311])", 45, [](int i) {
        // Row i has depth 1000 + i and lies i minutes after 10:00, so row 44 is at 10:44 with
        // depth 1044 and value 44.
        return "('N-1', " + std::to_string(1000 + i) + ", '" + test::TimePlus("2024-03-07 10:00:00", i * 60) +
               "', 1, " + std::to_string(i) + ", 0.5, 0)";
    });

std::vector<int> Values(const json& answer) {
    std::vector<int> out;
    // Null data gives an empty list, so a missing page shows up as a failed comparison instead of
    // an exception.
    if (!answer["data"].is_array()) return out;
    // std::stoi stops at the decimal point, so "44.00" reads as 44.
    for (const auto& row : answer["data"]) out.push_back(std::stoi(row["decodevalue"].get<std::string>()));
    return out;
}

std::vector<int> Range(int from, int to) {  // inclusive, either direction
    std::vector<int> out;
    // The end is tested after the push, so Range(4, 4) gives one number and the result is never
    // empty.
    for (int i = from;; i += from <= to ? 1 : -1) {
        out.push_back(i);
        if (i == to) break;
    }
    return out;
}

class WellHistory : public WellDataTest {
  protected:
    void SetUp() override { AddWell("井45", "W45", k45Rows); }
    // The default bounds go out as empty strings, which the server treats as no bound: such pages
    // report all 45 rows.
    json Page(int index, int count, bool asc = false, const std::string& begin = {}, const std::string& end = {}) {
        return PostJson("getWellHistory", {{"id", "井45"},
                                           {"index", index},
                                           {"count", count},
                                           {"if_asc", asc},
                                           {"beginTime", begin},
                                           {"endTime", end}});
    }
};

TEST_F(WellHistory, NestedPagesNewestFirst) {
    auto page = Page(1, 20);
    EXPECT_TRUE(Printed("getWellHistory recv req end, use time: 0 ms"));
    // Newest first, page 1 of 20 holds rows 44 down to 25.
    EXPECT_EQ(Values(page), Range(44, 25));
    EXPECT_EQ(page["total"], 45);
    EXPECT_EQ(page["data"][0]["time"], "2024-03-07 10:44:00");
    EXPECT_EQ(page["data"][0]["wellname"], "井45");
    EXPECT_EQ(page["data"][0]["wellnum"], "N-1");
    EXPECT_EQ(page["data"][0]["welldepth"], 1044);

    page = Page(3, 20);
    // Two full pages take 40 of the 45 rows, so the third holds the five oldest.
    EXPECT_EQ(Values(page), Range(4, 0));
    EXPECT_EQ(page["total"], 45);

    // Index 0 is answered with null data and the full total, unlike the negative index further
    // down.
    page = Page(0, 20);
    EXPECT_TRUE(page["data"].is_null());
    EXPECT_EQ(page["total"], 45);
    // Values of the wrong JSON type do not reject the request; it goes on as index 0 and count 0.
    page = PostJson("getWellHistory", {{"id", "井45"}, {"index", "1"}, {"count", 20.5}});  // both decode as 0
    EXPECT_TRUE(page["data"].is_null());
    EXPECT_EQ(page["total"], 45);
    page = Page(1, 0);
    EXPECT_TRUE(page["data"].is_null());
    EXPECT_EQ(page["total"], 45);

    // More than one page past the last, or a negative size: the page statement fails, no body.
    for (const auto& [index, count] : std::vector<std::pair<int, int>>{{4, 20}, {1, -1}, {-1, 20}}) {
        // A failed statement still gives status 200, and the empty body is the client's only sign
        // of it. Page 4 of 20 would start after 60 rows, beyond the 45 there are.
        const auto reply = Post("getWellHistory", {{"id", "井45"}, {"index", index}, {"count", count}});
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, "") << index << " x " << count;
    }
}

TEST_F(WellHistory, AscendingAndWindow) {
    EXPECT_EQ(Values(Page(1, 20, true)), Range(0, 19));
    EXPECT_EQ(Values(Page(3, 20, true)), Range(40, 44));

    // Bounds are exclusive: after 10:04 and before 10:44 leaves rows 5 to 43.
    auto page = Page(1, 50, false, "2024-03-07 10:04:00", "2024-03-07 10:44:00");
    // Rows 0 to 4 and row 44 fall outside, so 45 - 6 = 39, and the total counts the window, not
    // the table.
    EXPECT_EQ(Values(page), Range(43, 5));
    EXPECT_EQ(page["total"], 39);

    // 40 rows: the third page of 20 is empty rather than failing.
    page = Page(3, 20, false, "2024-03-07 10:04:00");
    // Page 3 starts after 2 × 20 = 40 rows, exactly at the end of the window's 40, which is the
    // limit between an empty page and a failing one.
    EXPECT_TRUE(page["data"].is_null());
    EXPECT_EQ(page["total"], 40);
}

// Rows of equal time are ordered by the other columns, so pages of any size split one order:
// every row is on exactly one page.
TEST_F(WellHistory, RowsOfEqualTimeAreOnExactlyOnePage) {
    // Three times with three rows each; at each time the values 1..3 (code 1) and the row order of
    // insertion does not follow them.
    std::string rows;
    for (const char* time : {"2024-03-07 10:00:00", "2024-03-07 10:00:01", "2024-03-07 10:00:02"}) {
        for (const char* value : {"2", "3", "1"}) rows += Row(time, 1, value);
    }
    AddWell("ties", "TIES", rows);
    for (const bool asc : {false, true}) {
        // None of these sizes is a multiple of three, so page borders cut through groups of equal
        // time.
        for (const int count : {2, 4, 5}) {
            std::vector<std::string> seen;
            // Asks just for pages that start within the nine rows: with count 4 they start after
            // 0, 4 and 8 rows.
            for (int index = 1; (index - 1) * count < 9; ++index) {
                const json page =
                    PostJson("getWellHistory", {{"id", "ties"}, {"index", index}, {"count", count}, {"if_asc", asc}});
                ASSERT_TRUE(page["data"].is_array()) << index << " x " << count;
                for (const auto& row : page["data"]) {
                    // Character 17 starts the seconds of the time, so a row becomes a key such as
                    // "01/2.00".
                    seen.push_back(row["time"].get<std::string>().substr(17) + "/" +
                                   row["decodevalue"].get<std::string>());
                }
            }
            std::vector<std::string> want;
            for (const char* second : {"00", "01", "02"}) {
                for (const char* value : {"1.00", "2.00", "3.00"}) want.push_back(std::string(second) + "/" + value);
            }
            // Descending order is the exact reverse, ties included: within one second the values
            // run 3, 2, 1.
            if (!asc) std::reverse(want.begin(), want.end());
            // Comparing the whole sequence catches a row that is missing, repeated or out of
            // place.
            EXPECT_EQ(seen, want) << (asc ? "ascending" : "descending") << ", pages of " << count;
        }
    }
}

TEST_F(WellHistory, UnknownWellAndMissingDatabase) {
    const auto reply = Post("getWellHistory_en", {{"id", "nowhere"}, {"index", 1}, {"count", 20}});
    // An unknown well gets a complete answer with null data, while a registered well whose
    // database is missing, below, gets no body at all.
    EXPECT_EQ(reply.body, R"({"data":null,"total":0,"time_warn":0})");
    EXPECT_NE(LogText().find("wellsourcename: nowhere not exist!"), std::string::npos);
    EXPECT_TRUE(Printed("getWellHistory_en recv req begin "));
    EXPECT_FALSE(Printed("getWellHistory_en recv req end"));

    AddMissingWell("ghost", "NO_SUCH_DB");
    EXPECT_EQ(Post("getWellHistory", {{"id", "ghost"}, {"index", 1}, {"count", 20}}).body, "");
    const std::string log = LogText();
    // The count runs ahead of the page statement, so the missing database shows up there first.
    EXPECT_NE(log.find("getRecordCount Query Error"), std::string::npos) << log;
    // The driver's own words: SQL Server's FreeTDS driver names the failed connection by its SQLSTATE.
    EXPECT_NE(log.find(test::OnTds() ? "[4311] FROM DECODETABLE) AS counted err:{08"
                                     : "[4311] FROM DECODETABLE) AS counted err:Cannot open database"),
              std::string::npos)
        << log;
    // Has to stay ahead of the next request on this route, because an answered page prints this
    // very line.
    EXPECT_FALSE(Printed("getWellHistory recv req end"));

    const auto empty =
        PostJson("getWellHistory", {{"id", "井45"}, {"index", 1}, {"count", 20}, {"beginTime", "2030-01-01 00:00:00"}});
    // This json type sorts its keys when dumped, hence time_warn before total; the server itself
    // sends total first.
    EXPECT_EQ(empty.dump(), R"({"data":null,"time_warn":0,"total":0})");
    // With no rows in the window, page 1 starts at the end and is empty, but page 2 would start 20
    // rows beyond it and fails.
    EXPECT_EQ(
        Post("getWellHistory", {{"id", "井45"}, {"index", 2}, {"count", 20}, {"beginTime", "2030-01-01 00:00:00"}})
            .body,
        "");
}

TEST_F(WellHistory, TimeWarningByTheServerClock) {
    // The rows are an hour apart so that the two sort orders can give different warnings at the
    // same clock time.
    AddWell("future", "FUT", Row("2024-03-07 10:00:00", 1, "1") + Row("2024-03-07 09:00:00", 1, "2"));
    model::page_setting_req ps = shared::DefaultPageSetting();
    ps.r3 = "2";
    ps.r4 = true;
    server_->services().page_settings.Set("us", ps);
    const json req = {{"id", "future"}, {"index", 1}, {"count", 20}, {"opuser", "us"}};

    server_->clock().Set(shared::Convert2Time("2024-03-07 08:00:00"));  // newest row 2 h ahead
    auto page = PostJson("getWellHistory", req);
    EXPECT_EQ(page["time_warn"], 1);
    EXPECT_EQ(page["data"][0]["time"], "Mar-07-2024 10:00:00");

    server_->clock().Set(shared::Convert2Time("2024-03-07 09:30:00"));  // 30 min ahead
    // The newest row is still ahead of the clock, but half an hour is not enough for a warning.
    EXPECT_EQ(PostJson("getWellHistory", req)["time_warn"], 0);

    // Oldest first: the warning looks at the oldest row of the page.
    server_->clock().Set(shared::Convert2Time("2024-03-07 07:30:00"));
    json asc = req;
    asc["if_asc"] = true;
    // The oldest row, 09:00, is an hour and a half ahead of 07:30.
    EXPECT_EQ(PostJson("getWellHistory", asc)["time_warn"], 1);
    server_->clock().Set(shared::Convert2Time("2024-03-07 08:30:00"));
    // At 08:30 the oldest row is 30 minutes ahead. The newest is 90 minutes ahead and would have
    // warned if it were the one looked at.
    EXPECT_EQ(PostJson("getWellHistory", asc)["time_warn"], 0);
}

TEST_F(WellHistory, RowsInTheUsersUnitsAndTheRoutesNames) {
    // Eight rows are inserted and seven are distinct: the two at 10:00:01 are identical, while the
    // two at 10:00:02 differ in their flag.
    AddWell("mix", "MIX",
            Row("2024-03-07 10:00:05", 25, "2.5") + Row("2024-03-07 10:00:04", 8, "20") +
                Row("2024-03-07 10:00:03", 999, "2.675") + Row("2024-03-07 10:00:02", 5, "1.00005", 1) +
                Row("2024-03-07 10:00:02", 5, "1.00005", 0) + Row("2024-03-07 10:00:01", 1, "7") +
                Row("2024-03-07 10:00:01", 1, "7") +
                "INSERT INTO DECODETABLE ([4301],[4303],[4304],[4305],[4306],[4307],[4311]) "
                "VALUES ('N-1',1,'2024-03-07 10:00:00',1,NULL,1,0);");
    model::page_setting_req ps = shared::DefaultPageSetting();
    ps.r1 = "2";
    ps.r2 = "2";
    server_->services().page_settings.Set("imperial", ps);
    const json req = {{"id", "mix"}, {"index", 1}, {"count", 20}, {"opuser", "imperial"}};

    const auto page = PostJson("getWellHistory", req);
    EXPECT_EQ(page["total"], 7);         // identical rows count once; the NULL value row counts
    ASSERT_EQ(page["data"].size(), 6u);  // and is left out
    const auto& d = page["data"];
    // This user's settings turn 2.5 MPa into 362.60 psi and, in the next row, 20 ℃ into 68.00 ℉.
    EXPECT_EQ(d[0]["decodevalue"], "362.60");
    EXPECT_EQ(d[0]["unit"], "psi");
    EXPECT_EQ(d[0]["paraname"], "ZV内环空压力");
    EXPECT_EQ(d[1]["decodevalue"], "68.00");
    EXPECT_EQ(d[1]["unit"], "℉");
    // A code without a name is shown as its number, with an empty unit.
    EXPECT_EQ(d[2]["paraname"], "999");
    EXPECT_EQ(d[2]["decodevalue"], "2.68");
    EXPECT_EQ(d[2]["unit"], "");
    // Code 5 is shown with four decimals, so 1.00005 rounds up to 1.0001.
    EXPECT_EQ(d[3]["decodevalue"], "1.0001");
    EXPECT_EQ(d[4]["decodevalue"], "1.0001");
    // The sum accepts either order of the two rows while still requiring one flag of each kind.
    EXPECT_EQ(d[3]["ifWarning"].get<int>() + d[4]["ifWarning"].get<int>(), 1);
    EXPECT_EQ(d[5]["decodevalue"], "7.00");
    EXPECT_EQ(d[5]["precision"], 0.5);

    const auto en = PostJson("getWellHistory_en", req);
    EXPECT_EQ(en["data"][0]["paraname"], "ZV-APWD-Inner");
    EXPECT_EQ(en["data"][0]["unit"], "psi");
    EXPECT_EQ(en["data"][1]["paraname"], "TEMP");

    // No settings are stored for this user, so the value stays in MPa.
    const auto plain = PostJson("getWellHistory", {{"id", "mix"}, {"index", 1}, {"count", 20}, {"opuser", "x"}});
    EXPECT_EQ(plain["data"][0]["decodevalue"], "2.50");
    EXPECT_EQ(plain["data"][0]["unit"], "MPa");
}

}  // namespace
}  // namespace vesk::test
