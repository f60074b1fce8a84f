// getfr, exportfr, exportfr_en over loopback HTTP: fault rates merged by each user's settings.
#include <string>

#include "integration/analytics/analytics_fixture.hpp"

namespace vesk::test {
namespace {

using nlohmann::json;

// The columns are series, repairs, footage in units of 10,000 m, and repairs per such unit.
const std::string kFaultRateHeaderZh = "仪器系列号,维修次数,总进尺(万米),故障率\n";
const std::string kFaultRateHeaderEn =
    "Instrument Series No.,Maintenance Times,\"Total foot(10,000m)\",\"Failure Rate(maintenance frequency/10,000m)\"\n";

// Stores eight rows that cover rounding, a zero count, a tiny depth, a depth that is no number
// (c7) and a NULL rate (c8). The stored rate of 9 never appears in an answer, because the rate is
// worked out from the count and the depth.
class FaultRateRoutes : public AnalyticsTest {
  protected:
    FaultRateRoutes() {
        srv_.Exec(
            "INSERT INTO fault_rate_analysis_result (series_num, fault_cnt, depth, fault_rate) VALUES "
            "('c1', 3, '12345.6', 9), ('c2', 7, '35000', 9), ('c3', 1, '200000', 9), ('c4', 1, '250000', 9), "
            "('c5', 0, '5000', 9), ('c6', 1, '0.001', 9), ('c7', 2, 'abc', 9), ('c8', 1, '1', NULL);");
    }
    std::string Page(const json& body) { return Raw("getfr", body); }
};

// For c1, 12345.6 / 10000 is 1.23456, shown as 1.2346, and 3 / 1.23456 is about 2.43: the page
// rounds it to 2.4 and the export keeps two decimals. So c4's 0.04 is 0 on the page and 0.04 in
// the file.
TEST_F(FaultRateRoutes, FootageAndRateOnThePageAndInTheExport) {
    // c6 shows that the rate uses the unrounded footage: 0.0000 is displayed, yet 1 / 0.0000001
    // gives 1e+07. The unreadable depth of c7 gives 0 for both values.
    EXPECT_EQ(Page({{"index", 1}, {"count", 10}}),
              R"({"data":[)"
              R"({"series":"c1","repairCnt":3,"total_footage":"1.2346","rate":"2.4"},)"
              R"({"series":"c2","repairCnt":7,"total_footage":"3.5000","rate":"2"},)"
              R"({"series":"c3","repairCnt":1,"total_footage":"20.0000","rate":"0.1"},)"
              R"({"series":"c4","repairCnt":1,"total_footage":"25.0000","rate":"0"},)"
              R"({"series":"c5","repairCnt":0,"total_footage":"0.5000","rate":"0"},)"
              R"({"series":"c6","repairCnt":1,"total_footage":"0.0000","rate":"1e+07"},)"
              R"({"series":"c7","repairCnt":2,"total_footage":"0","rate":"0"}],"total":7})");
    // c8 cannot be scanned because of its NULL, so it is logged and left out, and the total is 7,
    // not 8.
    EXPECT_NE(LogText().find("getFaultRate scan err: "), std::string::npos);
    EXPECT_EQ(Export("exportfr", {}), kBom + kFaultRateHeaderZh +
                                          "c1,3,1.2346,2.43\nc2,7,3.5000,2\nc3,1,20.0000,0.05\nc4,1,25.0000,0.04\n"
                                          "c5,0,0.5000,0\nc6,1,0.0000,1e+07\nc7,2,0,0\n");
    EXPECT_NE(LogText().find("getFaultRateCsv scan err: "), std::string::npos);
    EXPECT_EQ(Export("exportfr_en", {{"series", "c2"}}), kBom + kFaultRateHeaderEn + "c2,7,3.5000,2\n");
    // The request asked for c2 alone and c8 was still scanned, so the series filter applies after
    // the rows are read.
    EXPECT_NE(LogText().find("getFaultRateCsv_en scan err: "), std::string::npos);
}

TEST_F(FaultRateRoutes, PagedInMemory) {
    struct Case {
        int index, count;
        std::string series;  // first and last of the page
    };
    // Seven rows at three to a page leave c7 alone on page 3. Past the end, and for zero or
    // negative values, data is null while the total stays 7.
    const Case cases[] = {{1, 3, "c1c3"}, {3, 3, "c7c7"}, {4, 3, ""}, {0, 3, ""}, {1, 0, ""}, {-2, -3, ""}};
    for (const auto& c : cases) {
        const json resp = Call("getfr", {{"index", c.index}, {"count", c.count}});
        EXPECT_EQ(resp["total"], 7);
        // Joins the first and last series of the page, so a page with one row repeats its name, as
        // in "c7c7".
        const std::string got = resp["data"].is_null() ? ""
                                                       : resp["data"].front()["series"].get<std::string>() +
                                                             resp["data"].back()["series"].get<std::string>();
        EXPECT_EQ(got, c.series) << c.index << "/" << c.count;
    }
}

// Both users have the same merge rule, but in different settings tables, and only the one in
// user_fr_setting may take effect here.
TEST_F(FaultRateRoutes, MergedUnderTheUsersFaultRateSettingsOnly) {
    srv_.Exec(
        "DELETE FROM fault_rate_analysis_result;"
        "INSERT INTO fault_rate_analysis_result (series_num, fault_cnt, depth, fault_rate) VALUES "
        "('A1', 2, '10000', 0), ('A2', 1, '5000', 0), ('B', 1, '10000', 0);"
        "INSERT INTO user_fr_setting ([user], old_series_num, new_series_num) VALUES ('fr', 'A1,A2', 'N');"
        "INSERT INTO user_ms_setting ([user], old_series_num, new_series_num) VALUES ('ms', 'A1,A2', 'N');");
    // The answer for the filter A1: the row already bears the merged name N but holds A1's figures
    // alone, 2 repairs over 1.0000.
    const std::string a1 = R"({"series":"N","repairCnt":2,"total_footage":"1.0000","rate":"2"})";
    const std::string b = R"({"series":"B","repairCnt":1,"total_footage":"1.0000","rate":"1"})";
    // Merging adds counts and depths before dividing: 3 repairs over 15000 m give 1.5000 and a
    // rate of 2.
    EXPECT_EQ(Page({{"op_user", "fr"}, {"index", 1}, {"count", 5}}),
              R"({"data":[{"series":"N","repairCnt":3,"total_footage":"1.5000","rate":"2"},)" + b + R"(],"total":2})");
    EXPECT_EQ(Page({{"op_user", "fr"}, {"series", "A1"}, {"index", 1}, {"count", 5}}),
              R"({"data":[)" + a1 + R"(],"total":1})");
    // The filter compares stored names, before the merge, so the merged name N finds nothing.
    EXPECT_EQ(Page({{"op_user", "fr"}, {"series", "N"}, {"index", 1}, {"count", 5}}), R"({"data":null,"total":0})");
    // The rule in user_ms_setting is ignored, so all three rows stay separate.
    EXPECT_EQ(Call("getfr", {{"op_user", "ms"}, {"index", 1}, {"count", 5}})["total"], 3);
    EXPECT_EQ(Export("exportfr", {{"op_user", "fr"}}), kBom + kFaultRateHeaderZh + "N,3,1.5000,2\nB,1,1.0000,1\n");
}

// A failed query gives the page null data and a total of 0, while each export still delivers its
// header; each route logs the error under its own label.
TEST_F(FaultRateRoutes, FailedQuery) {
    srv_.Exec("DROP TABLE fault_rate_analysis_result;");
    EXPECT_EQ(Page({{"index", 1}, {"count", 10}}), R"({"data":null,"total":0})");
    EXPECT_NE(LogText().find("getFaultRate query err: "), std::string::npos);
    EXPECT_EQ(Export("exportfr", {}), kBom + kFaultRateHeaderZh);
    EXPECT_NE(LogText().find("getFaultRateCsv query err: "), std::string::npos);
    EXPECT_EQ(Export("exportfr_en", {}), kBom + kFaultRateHeaderEn);
    EXPECT_NE(LogText().find("getFaultRateCsv_en query err: "), std::string::npos);
}

}  // namespace
}  // namespace vesk::test
