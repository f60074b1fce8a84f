/*
 * Checks that a decimal bit mask becomes a comma-joined list of labels in either language, and an
 * empty text when it is not a whole number in range.
 */
#include "analytics/test_type_labels.hpp"

#include <gtest/gtest.h>

namespace vesk::analytics {
namespace {

using base::Lang;

// 5 is 1 + 4 and gives the first and third labels; 127 sets the seven bits from 1 to 64 and gives
// them all. 66 is 2 + 64, the second and the last.
TEST(TestTypeLabels, BitsInOrderJoinedByCommas) {
    struct Case {
        const char* mask;
        const char* zh;
        const char* en;
    };
    const Case cases[] = {
        {"5", "测斜,电阻率", "Inclination,LWD"},
        {"127", "测斜,近钻头,电阻率,探管式方位伽马,钻铤式方位伽马,自然伽马,工程参数",
         "Inclination,Near-bit,LWD,Probe-based Azimuth Gamma,Collar-based Azimuth Gamma,Natural Gamma,DDM"},
        {"66", "近钻头,工程参数", "Near-bit,DDM"},
        {"129", "测斜", "Inclination"},  // bits above 64 carry no test type
        {"0", "", ""},
        {"128", "", ""},
        {"x", "", ""},
        {"", "", ""},
        {"5 ", "", ""},  // not a whole number
        {"5.0", "", ""},
        {"99999999999999999999", "", ""},  // out of range
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TestTypeLabels(c.mask, Lang::kZh), c.zh) << c.mask;
        EXPECT_EQ(TestTypeLabels(c.mask, Lang::kEn), c.en) << c.mask;
    }
}

}  // namespace
}  // namespace vesk::analytics
