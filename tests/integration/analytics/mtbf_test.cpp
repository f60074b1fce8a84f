// getMs, getMsCsv, getMsCsv_en over loopback HTTP: rows merged by each user's MTBF settings.
#include <string>
#include <vector>

#include "integration/analytics/analytics_fixture.hpp"

namespace vesk::test {
namespace {

using nlohmann::json;

// The exports are compared with these as whole text, so a changed column name or unit fails the
// tests; only the Chinese form puts a unit after MTBF.
const std::string kMtbfHeaderZh = "系列号,维修次数,总工作时间(h),MTBF时间(h)\n";
const std::string kMtbfHeaderEn = "Instrument Series No.,Maintenance Times,Total Working Time(h),MTBF\n";

class Mtbf : public AnalyticsTest {
  protected:
    Mtbf() {
        srv_.Exec(
            "INSERT INTO mtbf_analysis_result (series_num, fault_cnt, total_worktime, mf, if_available) VALUES "
            "('A', 2, 7, 3, 0), ('B', 1, 4, 4, 2), ('C', 0, 10, 10, 0), ('D', 0, 20, 20, 0), ('E', 3, 100, 40, 0), "
            "('H', 5, 5, 1, 1), ('I', 5, 5, 1, NULL), ('J', 1, 1, NULL, 0);"
            "INSERT INTO user_ms_setting ([user], old_series_num, new_series_num) VALUES "
            "('u1', 'A,B', 'N'), ('u1', 'C,D', 'P'), ('u1', 'E', 'Q'), ('u2', 'A, B', 'N');"
            "INSERT INTO user_fr_setting ([user], old_series_num, new_series_num) VALUES ('u3', 'A,B', 'N');");
    }
    /// The page as "series:faults/hours/mtbf" items, with its total.
    std::string Page(const json& body) {
        const json resp = Call("getMs", body);
        std::string out = "total " + std::to_string(resp["total"].get<int>()) + ":";
        // A null page is kept apart from an empty array, which would give the total with nothing
        // after it.
        if (resp["data"].is_null()) return out + " null";
        for (const auto& r : resp["data"]) {
            out += " " + r["series"].get<std::string>() + ":" + std::to_string(r["repairCnt"].get<int>()) + "/" +
                   std::to_string(r["totalTime"].get<int>()) + "/" + std::to_string(r["mtbfTime"].get<int>());
        }
        return out;
    }
};

TEST_F(Mtbf, MergedByTheUsersSettingsThenFilteredAndPaged) {
    struct Case {
        json body;
        std::string page;
    };
    // For u1, 2+1 faults and 7+4 hours make N, and 11/3 in whole numbers is 3. Q shows that a row
    // merged with no other is not recomputed: 100/3 would give 33, not the stored 40. The filter
    // "b" finds nothing because it tells case apart. Pages count from 1, so index 2 with count 2
    // skips A and B. The product of the two largest values does not fit 32 bits, and that page
    // must still come back null.
    const Case cases[] = {
        // No settings: every row shown with if_available 0 or 2; 1, NULL and rows with a NULL figure are not.
        {{{"index", 1}, {"count", 10}}, "total 5: A:2/7/3 B:1/4/4 C:0/10/10 D:0/20/20 E:3/100/40"},
        {{{"index", 1}, {"count", 10}, {"op_user", "u3"}}, "total 5: A:2/7/3 B:1/4/4 C:0/10/10 D:0/20/20 E:3/100/40"},
        // A,B -> N sums 3 faults and 11 hours (MTBF 3); 0 faults give the hours; E alone keeps 40.
        {{{"index", 1}, {"count", 10}, {"op_user", "u1"}}, "total 3: N:3/11/3 P:0/30/30 Q:3/100/40"},
        // "A, B" maps A and " B": B stays apart.
        {{{"index", 1}, {"count", 10}, {"op_user", "u2"}}, "total 5: N:2/7/3 B:1/4/4 C:0/10/10 D:0/20/20 E:3/100/40"},
        // The filter sees the merged numbers only.
        {{{"index", 1}, {"count", 10}, {"op_user", "u1"}, {"value", "A"}}, "total 0: null"},
        {{{"index", 1}, {"count", 10}, {"op_user", "u1"}, {"value", "P"}}, "total 1: P:0/30/30"},
        {{{"index", 1}, {"count", 10}, {"value", "b"}}, "total 0: null"},
        // In-memory paging.
        {{{"index", 2}, {"count", 2}}, "total 5: C:0/10/10 D:0/20/20"},
        {{{"index", 3}, {"count", 2}}, "total 5: E:3/100/40"},
        {{{"index", 4}, {"count", 2}}, "total 5: null"},
        {{{"index", 0}, {"count", 10}}, "total 5: null"},
        {{{"index", 1}, {"count", 0}}, "total 5: null"},
        {{{"index", -1}, {"count", -3}}, "total 5: null"},
        {{{"index", 2147483647}, {"count", 2147483647}}, "total 5: null"},
    };
    for (const auto& c : cases) EXPECT_EQ(Page(c.body), c.page) << c.body.dump();
    // Row J was left out for its NULL figure without an error line.
    EXPECT_EQ(LogText().find("[E]"), std::string::npos);
}

TEST_F(Mtbf, ExportsHoldEveryMergedRow) {
    EXPECT_EQ(Export("getMsCsv", {{"op_user", "u1"}}), kBom + kMtbfHeaderZh + "N,3,11,3\nP,0,30,30\nQ,3,100,40\n");
    // The exports filter by seriesNum where the page uses value. B is still found for u2 because
    // it was not merged; for u1 below, A is already part of N, so only the header is left.
    EXPECT_EQ(Export("getMsCsv_en", {{"op_user", "u2"}, {"seriesNum", "B"}}), kBom + kMtbfHeaderEn + "B,1,4,4\n");
    EXPECT_EQ(Export("getMsCsv_en", {{"op_user", "u1"}, {"seriesNum", "A"}}), kBom + kMtbfHeaderEn);
}

TEST_F(Mtbf, FailedQuery) {
    srv_.Exec("DROP TABLE mtbf_analysis_result;");
    // A failed query looks like an empty result to the caller, and the exports below still give a
    // file with its header. Only the log tells the difference, under the label of each route.
    EXPECT_EQ(Raw("getMs", {{"index", 1}, {"count", 10}}), R"({"data":null,"total":0})");
    EXPECT_NE(LogText().find("getMs select data err: "), std::string::npos);
    EXPECT_EQ(Export("getMsCsv", {}), kBom + kMtbfHeaderZh);
    EXPECT_NE(LogText().find("getMsCsv select data err: "), std::string::npos);
    EXPECT_EQ(Export("getMsCsv_en", {}), kBom + kMtbfHeaderEn);
    EXPECT_NE(LogText().find("getMsCsv_en select data err: "), std::string::npos);
}

}  // namespace
}  // namespace vesk::test
