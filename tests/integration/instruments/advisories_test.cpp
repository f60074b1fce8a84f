// The firmware-upgrade and maintenance advisories through the server: the filters, the restricted
// account scope, the advice texts in both languages and the failure answer.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/route_server.hpp"

namespace vesk::test {
namespace {

using nlohmann::json;

// Seeds one table whose rows each sit on one side of a rule: S-7 is marked 1 in if_available, S-8
// has a NULL instrument, S-3 belongs to another account, S-2 has service type 0, and W12 shares
// its first characters with W1. Changing a row shifts the expectations of several tests.
class AdvisoriesTest : public ::testing::Test {
  protected:
    AdvisoriesTest() {
        srv_.Exec(
            "INSERT INTO analysis_result_mss (wellname, series, instrument_id, ver, lastVer, workTime, if_available, "
            "service_type, ClOUDACCOUNT) VALUES "
            "('W1', 'S-1', 'I-1', 'V1.0', 'V1.1', '1001', 0, 1, 'cloudA'), "
            "('W1', 'S-2', 'I-2', '1.2', '1.10', '+1001', 0, 0, 'cloudA'), "
            "('W1', 'S-3', 'I-3', '1.0a', '2.0', '1000', 0, 1, 'VO_acount'), "
            "('W1', 'S-4', 'I-4', '1.0', '2.0b', '1000.5', 0, 1, 'cloudA'), "
            "('W1', 'S-5', 'I-5', '10.0', '9.0', ' 1200', 0, 1, 'cloudA'), "
            "('W1', 'S-6', 'I-6', '2.0', '2.0', '', 0, 1, 'cloudA'), "
            "('W1', 'S-7', 'I-7', '1.0', '2.0', '5000', 1, 1, 'cloudA'), "
            "('W1', 'S-8', NULL, '1.0', '2.0', '5000', 0, 1, 'cloudA'), "
            "('W1', 'S-10', 'I-10', '', '1.0', '0', 0, 1, 'cloudA'), "
            "('W12', '123', 'I-12', '1.0', '1.1', '1', 0, 1, 'cloudA');");
    }

    /// Series number to advice, over the answered rows.
    std::map<std::string, std::string> Advice(const std::string& route, json filter) const {
        // Asserts a total of 0 for each answer, although rows are returned: these routes do not
        // report a row count there.
        const json answer = srv_.Call(route, filter);
        EXPECT_EQ(answer["total"], 0);
        std::map<std::string, std::string> out;
        // A repeated series would overwrite its earlier entry, so the seed gives each row its own
        // series.
        for (const auto& d : answer["data"]) out[d["series"]] = d["warn_type"];
        return out;
    }

    RouteServer srv_;
};

using Map = std::map<std::string, std::string>;

TEST_F(AdvisoriesTest, UpgradeAdviceByVersionTexts) {
    // Index 2 with count 1 has no effect: seven rows come back, not one. The advice fits a
    // comparison of texts by character, where 9.0 ranks above 10.0 and 1.10 below 1.2. Equal
    // versions, an empty one, and those ending in a letter (1.0a, 2.0b) give no advice. S-7 and
    // S-8 are not answered.
    EXPECT_EQ(Advice("get_well_ver_timeout", {{"wellname", "W1"}, {"if_en", true}, {"index", 2}, {"count", 1}}),
              (Map{{"S-1", "Suggest upgrading to version V1.1"},
                   {"S-2", ""},
                   {"S-3", ""},
                   {"S-4", ""},
                   {"S-5", "Suggest upgrading to version 9.0"},
                   {"S-6", ""},
                   {"S-10", ""}}));
    // Every member a text, in the record's order; "S-1" also selects "S-10".
    const std::string zh = srv_.CallRaw("get_well_ver_timeout", R"({"series":"S-1"})").body;
    // Compares the raw body, because a parsed json object sorts its keys and would hide the member
    // order. Without if_en the advice is Chinese. The well name is empty since the statement
    // checked below does not select that column.
    EXPECT_NE(zh.find(R"({"wellname":"","series":"S-1","instrument_id":"I-1","saveTime":"","ver":"V1.0",)"
                      R"("lastVer":"V1.1","workTime":"1001","totalWorkTime":"","state":"","useTime":"",)"
                      R"("wellEntryTime":"","repairCnt":"","warn_type":"建议升级到V1.1版本"})"),
              std::string::npos)
        << zh;
    EXPECT_NE(zh.find(R"("series":"S-10")"), std::string::npos);
    // The expected tail is exactly 12 characters long.
    EXPECT_EQ(zh.substr(zh.size() - 12), R"(],"total":0})");
    const std::string lines = srv_.Lines();
    // The request sent only a series, so the statement has no condition on the well; the series is
    // bound as a parameter.
    EXPECT_NE(lines.find("SELECT [series],[instrument_id],[ver],[lastVer],[workTime] FROM [analysis_result_mss] "
                         "WHERE [if_available]<>1 AND [series] LIKE ?"),
              std::string::npos);
    EXPECT_NE(lines.find("get_well_ver_timeout recv req end"), std::string::npos);
}

TEST_F(AdvisoriesTest, MaintenanceAdviceAboveOneThousandHours) {
    // Hours count when the text is a whole number above 1000: 1001 and +1001 give advice, while
    // 1000, 1000.5, an empty text and " 1200" with its leading blank do not.
    EXPECT_EQ(Advice("get_well_instrument_timeout", {{"wellname", "W1"}}), (Map{{"S-1", "建议进行维保"},
                                                                                {"S-2", "建议进行维保"},
                                                                                {"S-3", ""},
                                                                                {"S-4", ""},
                                                                                {"S-5", ""},
                                                                                {"S-6", ""},
                                                                                {"S-10", ""}}));
    EXPECT_EQ(Advice("get_well_instrument_timeout", {{"series", "S-2"}, {"if_en", true}}),
              (Map{{"S-2", "Suggest maintenance"}}));
}

TEST_F(AdvisoriesTest, FiltersAndRestrictedScope) {
    // Joins the selected series in the map's key order, which is by character: 123 comes before
    // S-1, and S-10 before S-2.
    const auto series = [&](json filter) {
        std::string out;
        for (const auto& [s, advice] : Advice("get_well_instrument_timeout", filter)) out += s + " ";
        return out;
    };
    // The well is matched whole: W1 does not select W12's row in the cases below.
    EXPECT_EQ(series({{"wellname", "W12"}}), "123 ");
    // Series and instrument match anywhere in the text: 12 is found in 123, and I-1 in I-1, I-10
    // and I-12.
    EXPECT_EQ(series({{"series", "12"}}), "123 ");
    EXPECT_EQ(series({{"instrument_id", "I-1"}}), "123 S-1 S-10 ");
    // Checked set to true leaves out S-2, the row with service type 0; false filters nothing.
    EXPECT_EQ(series({{"wellname", "W1"}, {"checked", true}}), "S-1 S-10 S-3 S-4 S-5 S-6 ");
    EXPECT_EQ(series({{"wellname", "W1"}, {"checked", false}}), "S-1 S-10 S-2 S-3 S-4 S-5 S-6 ");
    EXPECT_EQ(series({{"series", "S-_"}}), "S-1 S-10 S-2 S-3 S-4 S-5 S-6 ");  // "_" is a pattern character
    // This user sees only rows of the account with the same name. The next case adds a series
    // filter on S-1, which belongs to cloudA, and nothing is left.
    EXPECT_EQ(series({{"opuser", "VO_acount"}}), "S-3 ");
    EXPECT_EQ(series({{"opuser", "VO_acount"}, {"series", "S-1"}}), "");
}

TEST_F(AdvisoriesTest, NoRowAndFailedStatement) {
    // No match gives an empty array, while a failed statement below gives null; the raw body keeps
    // the two apart.
    EXPECT_EQ(srv_.CallRaw("get_well_ver_timeout", R"({"wellname":"none"})").body, R"({"data":[],"total":0})");
    srv_.Exec("DROP TABLE analysis_result_mss;");
    for (const char* route : {"get_well_ver_timeout", "get_well_instrument_timeout"}) {
        EXPECT_EQ(srv_.CallRaw(route, R"({"wellname":"W1"})").body, R"({"data":null,"total":0})");
        EXPECT_NE(srv_.Lines().find(std::string(route) + " db query err: "), std::string::npos) << route;
    }
    // Only this route can be expected to have no end line at all, as the upgrade route already
    // completed a call at the top of the test.
    EXPECT_EQ(Occurrences(srv_.Lines(), "get_well_instrument_timeout recv req end"), 0u);
}

}  // namespace
}  // namespace vesk::test
