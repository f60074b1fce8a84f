// Merging MTBF rows by the series map, with 32-bit sums and division.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "analytics/common.hpp"
#include "analytics/mtbf.hpp"

namespace vesk::analytics {
namespace {

using model::GetMsRespData;
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// Writes each row as series:faults/time/MTBF and a blank, so one string comparison covers values,
// row count and order.
std::string Show(const std::vector<GetMsRespData>& rows) {
    std::string out;
    for (const auto& r : rows) {
        out += r.series + ":" + std::to_string(r.repairCnt) + "/" + std::to_string(r.totalTime) + "/" +
               std::to_string(r.mtbfTime) + " ";
    }
    return out;
}

// A merged MTBF is total time / total faults, cut to a whole number: 11 / 3 gives 3. Without
// faults it is the total time, 30. A group of one keeps its stored 40, although 100 / 3 would give
// 33. Mapping is a single step, so A becomes N even when N itself becomes M. In the wrapping case
// both sums turn into the smallest value, and their quotient is 1.
TEST(MtbfMerge, GroupsStandAtTheirFirstMembersPlace) {
    struct Case {
        const char* name;
        std::vector<GetMsRespData> rows;
        SeriesMap map;
        std::string merged;
    };
    const Case cases[] = {
        {"no settings", {{"A", 2, 7, 3}, {"B", 1, 4, 4}}, {}, "A:2/7/3 B:1/4/4 "},
        {"two members", {{"A", 2, 7, 3}, {"B", 1, 4, 4}}, {{"A", "N"}, {"B", "N"}}, "N:3/11/3 "},
        {"same stored MTBF", {{"A", 2, 100, 50}, {"B", 1, 50, 50}}, {{"A", "N"}, {"B", "N"}}, "N:3/150/50 "},
        {"no faults", {{"A", 0, 10, 0}, {"B", 0, 20, 0}}, {{"A", "N"}, {"B", "N"}}, "N:0/30/30 "},
        {"one member keeps its MTBF", {{"A", 3, 100, 40}}, {{"A", "N"}}, "N:3/100/40 "},
        {"unmapped row equal to a new number",
         {{"A", 1, 10, 10}, {"B", 2, 20, 10}},
         {{"A", "B"}},
         "B:1/10/10 B:2/20/10 "},
        {"group placed where its first member came",
         {{"A", 1, 1, 1}, {"B", 1, 1, 1}, {"C", 1, 1, 1}, {"D", 1, 3, 3}},
         {{"A", "Z"}, {"D", "Z"}},
         "Z:2/4/2 B:1/1/1 C:1/1/1 "},
        {"duplicate unmapped rows", {{"A", 1, 1, 1}, {"A", 1, 1, 1}}, {}, "A:1/1/1 A:1/1/1 "},
        {"sums wrap",
         {{"A", kMax, kMax, 1}, {"B", 1, 1, 1}},
         {{"A", "N"}, {"B", "N"}},
         "N:" + std::to_string(kMin) + "/" + std::to_string(kMin) + "/1 "},
        {"no chain", {{"A", 1, 1, 1}, {"N", 1, 1, 1}}, {{"A", "N"}, {"N", "M"}}, "N:1/1/1 M:1/1/1 "},
    };
    for (const auto& c : cases) EXPECT_EQ(Show(MergeMtbf(c.rows, c.map)), c.merged) << c.name;
}

// Plain signed overflow is undefined in C++, so the wrapped results are checked on their own. The
// smallest value divided by -1 does not fit in 32 bits and stays as it is; other quotients are cut
// toward zero, so -7 / 2 is -3.
TEST(MtbfMerge, ThirtyTwoBitArithmetic) {
    EXPECT_EQ(WrapAdd(kMax, 1), kMin);
    EXPECT_EQ(WrapAdd(kMin, -1), kMax);
    EXPECT_EQ(WrapAdd(-5, 3), -2);
    EXPECT_EQ(WrapDiv(kMin, -1), kMin);
    EXPECT_EQ(WrapDiv(-7, 2), -3);
    EXPECT_EQ(WrapDiv(11, 3), 3);
    EXPECT_EQ(WrapDiv(5, -1), -5);
}

}  // namespace
}  // namespace vesk::analytics
