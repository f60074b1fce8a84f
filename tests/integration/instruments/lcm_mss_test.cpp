// The wells an instrument served, through the server: the exact filter, the page size rule, the
// rounded footage and the service personnel from the construction record or the register.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/route_server.hpp"

namespace vesk::test {
namespace {

using nlohmann::json;

// Sends getLcmMss requests to a RouteServer loaded with the instruments/lcm_mss data and checks
// the JSON answers against what the stored rows must give. Mss() puts the user into each request,
// and the tests then read srv_.Lines() to see which statement was logged and whether the request
// got as far as its end line. The server is a member, so each test builds its own; two of the
// tests drop a table and can do so because they need nothing from it afterwards.
class LcmMssTest : public ::testing::Test {
  protected:
    json Mss(json body) const {
        body["opuser"] = "eng";
        return srv_.Call("getLcmMss", body);
    }

    RouteServer srv_{"instruments/lcm_mss"};
};

TEST_F(LcmMssTest, RowsWithFootageAndServicePersonnel) {
    const json answer = Mss({{"sid", "NB123"}, {"iid", "T-1"}, {"index", 1}, {"count", 10}});
    EXPECT_EQ(answer, json::parse(R"({"data":[
        {"wellname":"W-runs","workTime":"10","totalWorkTime":"100","totalFootage":0.01,"sp":"third a"},
        {"wellname":"W-norec","workTime":"20","totalWorkTime":"120","totalFootage":1234.57,"sp":"op of norec"},
        {"wellname":"W-twice","workTime":"30","totalWorkTime":"150","totalFootage":2.5,"sp":"older op"},
        {"wellname":"W-empty","workTime":"40","totalWorkTime":"190","totalFootage":7,"sp":""},
        {"wellname":"W-unknown","workTime":"50","totalWorkTime":"240","totalFootage":-1.13,"sp":""}],
        "total":6})"));  // the row with a NULL column is counted, not listed
    const std::string lines = srv_.Lines();
    EXPECT_NE(lines.find("getLcmMss recv req end"), std::string::npos);
    // Page 1 of 10 has (1 - 1) * 10 = 0 rows before it, so on TDS the subquery of IDs to leave out
    // takes TOP(0).
    EXPECT_NE(lines.find(test::OnTds() ? "NOT IN (SELECT TOP(0) [ID] FROM [analysis_result_mss]"
                                       : "NOT IN (SELECT [ID] FROM [analysis_result_mss]"),
              std::string::npos);
}

TEST_F(LcmMssTest, FilterIsExactAndLeavesOutUnavailableRows) {
    // The filter comes in by value, so index and count are added to a copy made for this call.
    const auto total = [&](json filter) {
        filter["index"] = 1;
        filter["count"] = 20;
        return Mss(filter)["total"].get<int>();
    };
    // Were the match partial, NB12 would also take in the 7 rows of NB123. The "%" further down
    // has to be an ordinary character for the same reason.
    EXPECT_EQ(total({{"sid", "NB12"}}), 1);
    EXPECT_EQ(total({{"sid", "NB123"}}), 7);
    EXPECT_EQ(total({{"iid", "T-2"}}), 1);
    EXPECT_EQ(total({{"sid", "NB1%"}}), 0);
    EXPECT_EQ(total(json::object()), 8);  // every instrument; if_available 1 and NULL never
}

TEST_F(LcmMssTest, PageSizeAndRefusedPages) {
    std::string values;
    for (int i = 1; i <= 25; ++i) {
        // Row i is stamped with day i of March and has workTime i, so newest first means workTime
        // 25 down to 1.
        char row[160];
        std::snprintf(row, sizeof row, "%s('W-norec', 'P', 'Q', '2024-03-%02d 00:00:00', '%d', '0', 1, 0)",
                      i == 1 ? "" : ",", i, i);
        values += row;
    }
    srv_.Exec(
        "INSERT INTO analysis_result_mss (wellname, series, instrument_id, saveTime, workTime, totalWorkTime, "
        "total_footage, if_available) VALUES " +
        values + ";");
    // Pages 1 and 2 take workTime 25 to 6, which leaves the five rows 5 to 1.
    const json page3 = Mss({{"sid", "P"}, {"index", 3}, {"count", 10}});
    EXPECT_EQ(page3["total"], 25);
    ASSERT_EQ(page3["data"].size(), 5u);
    EXPECT_EQ(page3["data"][0]["workTime"], "5");
    EXPECT_EQ(page3["data"][4]["workTime"], "1");
    // Past the last row data is null, not an empty list, while total still tells the full 25.
    EXPECT_EQ(Mss({{"sid", "P"}, {"index", 4}, {"count", 10}}), json::parse(R"({"data":null,"total":25})"));
    EXPECT_EQ(Mss({{"sid", "P"}, {"index", 5}, {"count", 10}}), json::parse(R"({"data":null,"total":25})"));

    // A page before the first: the empty answer and no end line.
    const std::size_t ends = Occurrences(srv_.Lines(), "getLcmMss recv req end");
    EXPECT_EQ(Mss({{"sid", "P"}, {"index", 0}, {"count", 10}}), json::parse(R"({"data":null,"total":0})"));
    EXPECT_NE(srv_.Lines().find("getLcmMss db query err:"), std::string::npos);
    EXPECT_EQ(Occurrences(srv_.Lines(), "getLcmMss recv req end"), ends);

    // A count that fails answers the same, naming its statement.
    srv_.Exec("DROP TABLE analysis_result_mss;");
    EXPECT_EQ(Mss({{"sid", "P"}, {"index", 1}, {"count", 10}}), json::parse(R"({"data":null,"total":0})"));
    // Only sid was given, so [series] is the one condition added to the availability check, and
    // its value shows as a placeholder.
    EXPECT_NE(srv_.Lines().find("SELECT COUNT([ID]) FROM [analysis_result_mss] WHERE ([if_available]<>1) AND "
                                "([series]=?) err:"),
              std::string::npos);
    // The number in ends was taken before both failing requests, so neither of them wrote an end
    // line.
    EXPECT_EQ(Occurrences(srv_.Lines(), "getLcmMss recv req end"), ends);
}

TEST_F(LcmMssTest, UnreadableRegisterCountsAsEmpty) {
    srv_.Exec("DROP TABLE WellInformation;");
    const json answer = Mss({{"sid", "NB123"}, {"iid", "T-1"}, {"index", 1}, {"count", 2}});
    EXPECT_EQ(answer["total"], 6);
    ASSERT_EQ(answer["data"].size(), 2u);
    // This name is the same as with the register in place, so it comes from the construction
    // record; W-norec below had "op of norec" only through the register.
    EXPECT_EQ(answer["data"][0]["sp"], "third a");
    EXPECT_EQ(answer["data"][1]["sp"], "");  // no runs and no register
    EXPECT_NE(srv_.Lines().find("getWellData Query Error"), std::string::npos);
}

}  // namespace
}  // namespace vesk::test
