// Number rules of the construction record and the daily readings.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "construction/cmr.hpp"
#include "construction/cmr_number.hpp"
#include "construction/current_depth.hpp"
#include "model/json.hpp"

namespace vesk::construction {
namespace {

TEST(CmrRules, MaxTempRoundsTheWidenedValueThenConverts) {
    struct Case {
        float stored;
        const char* r2;
        const char* answered;
    };
    // Rounding comes before the conversion: -40.004 becomes -40, which is -40 in Fahrenheit too;
    // converting first would give -40.0072 and so -40.01.
    const Case cases[] = {
        {2.675f, "1", "2.67"},  // the 32-bit value lies just below 2.675
        {2.675f, "2", "36.81"}, {36.6f, "2", "97.88"}, {36.6f, "", "36.6"}, {0.0f, "2", "32"}, {-40.004f, "2", "-40"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(model::Encode(ConvertMaxTemp(c.stored, c.r2)), c.answered) << c.stored << " r2=" << c.r2;
    }
}

TEST(CmrRules, QualifyingRunNumber) {
    struct Case {
        const char* num;
        bool qualifies;
    };
    // An optional plus sign and digits alone, with a value above zero. Leading zeros are fine, but
    // a blank, a decimal point or a letter disqualifies. The last number exceeds 64 bits and must
    // still qualify, so overflow may not count as unreadable.
    const Case cases[] = {{"1", true},
                          {"007", true},
                          {"+3", true},
                          {"0", false},
                          {"-1", false},
                          {"", false},
                          {"3.0", false},
                          {"03a", false},
                          {" 2", false},
                          {"00", false},
                          {"99999999999999999999999", true}};
    for (const auto& c : cases) {
        model::Drilling run;
        run.Drilling_num = c.num;
        run.Servicer = "Li";
        run.Wait_time = "2";
        run.Work_time = "10";
        EXPECT_EQ(QualifyingRun(run), c.qualifies) << c.num;
    }
    // Number, servicer and waiting time are as in the qualifying cases, so the missing Work_time
    // alone decides.
    model::Drilling run;
    run.Drilling_num = "1";
    run.Servicer = "Li";
    run.Wait_time = "2";
    EXPECT_FALSE(QualifyingRun(run)) << "an empty Work_time";
}

TEST(CmrRules, RunDepthAddsFootageWithTwoDecimals) {
    struct Case {
        const char* in_depth;
        const char* footage;
        const char* depth;
    };
    // Text that is not wholly a number counts as 0, even " 5" with its leading blank, so that sum
    // is 1.00. A value too large becomes infinity and prints as +Inf. The sum 100.005 is stored
    // slightly below that value and gives 100.00.
    const Case cases[] = {
        {"1500", "35.5", "1535.50"}, {"1500", "", "1500.00"}, {"100", "0.005", "100.00"}, {"1e3", "+2.5", "1002.50"},
        {"abc", "7", "7.00"},        {"1e400", "1", "+Inf"},  {" 5", "1", "1.00"},        {"-1500", ".25", "-1499.75"},
    };
    for (const auto& c : cases) {
        model::Drilling run;
        run.In_depth = c.in_depth;
        run.Footage = c.footage;
        EXPECT_EQ(RunDepth(run), c.depth) << c.in_depth << " + " << c.footage;
    }
    // A value too small for a double becomes zero.
    EXPECT_EQ(ParseNumberOrZero("1e-400"), 0.0);
}

}  // namespace
}  // namespace vesk::construction
