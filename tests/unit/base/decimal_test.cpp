/*
 * Pins down two ways of turning a double into fixed decimals, and how they differ.
 * RoundHalfAwayFixed and RoundHalfAway round the shortest decimal text of the value with ties away
 * from zero, while FixedNearestEven rounds the exact binary value with ties to even.
 * ShortestF32Value bridges from float: it yields the double that the float's shortest text
 * denotes, so that the decimal rounding sees the digits a reader would see.
 */
#include "base/decimal.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace vesk::base {
namespace {

struct RoundCase {
    double v;
    int places;
    const char* want;
};

TEST(Decimal, RoundsShortestFormHalfAwayFromZero) {
    // Small and large magnitudes are included because their shortest text has an exponent: 1e21
    // must be padded with zeros, and 4.9e-3 must be placed as 0.0049 before it rounds to 0.00.
    const RoundCase cases[] = {
        {2.675, 2, "2.68"},  // binary value is below 2.675; the digit string decides
        {1.005, 2, "1.01"},
        {0.125, 2, "0.13"},
        {-2.675, 2, "-2.68"},
        {-0.005, 2, "-0.01"},
        {-0.001, 2, "0.00"},  // zero loses its sign
        {-0.0, 2, "0.00"},
        {0.0, 2, "0.00"},
        {12, 2, "12.00"},
        {0.004999, 2, "0.00"},
        {0.005, 2, "0.01"},
        {9.995, 2, "10.00"},  // carry into a new digit
        {-999.995, 2, "-1000.00"},
        {123.456, 0, "123"},
        {0.5, 0, "1"},
        {-0.4, 0, "0"},
        {1.00005, 4, "1.0001"},
        {-0.00004, 4, "0.0000"},
        {-0.00005, 4, "-0.0001"},
        {3.14159, 4, "3.1416"},
        {1e21, 2, "1000000000000000000000.00"},
        {-1.5e22, 1, "-15000000000000000000000.0"},
        {1e-300, 2, "0.00"},
        {-5e-324, 2, "0.00"},
        {4.9e-3, 2, "0.00"},
        {5e-3, 2, "0.01"},
        {145.038, 2, "145.04"},
        {2.5, -1, "3"},  // negative places count as 0
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoundHalfAwayFixed(c.v, c.places), c.want) << c.v << " to " << c.places;
    }
}

TEST(Decimal, NonFiniteValuesHaveFixedTexts) {
    EXPECT_EQ(RoundHalfAwayFixed(std::numeric_limits<double>::quiet_NaN(), 2), "NaN");
    EXPECT_EQ(RoundHalfAwayFixed(std::numeric_limits<double>::infinity(), 2), "+Inf");
    EXPECT_EQ(RoundHalfAwayFixed(-std::numeric_limits<double>::infinity(), 2), "-Inf");
    EXPECT_EQ(FixedNearestEven(std::numeric_limits<double>::quiet_NaN(), 2), "NaN");
    // NaN compares unequal to itself, so it needs isnan rather than an equality check.
    EXPECT_TRUE(std::isnan(RoundHalfAway(std::numeric_limits<double>::quiet_NaN(), 2)));
    EXPECT_EQ(RoundHalfAway(-std::numeric_limits<double>::infinity(), 2), -std::numeric_limits<double>::infinity());
}

TEST(Decimal, RoundedValueIsTheNearestDouble) {
    EXPECT_EQ(RoundHalfAway(2.675, 2), 2.68);
    EXPECT_EQ(RoundHalfAway(-2.675, 2), -2.68);
    EXPECT_EQ(RoundHalfAway(1.00005, 4), 1.0001);
    EXPECT_EQ(RoundHalfAway(1e21, 2), 1e21);
    const double zero = RoundHalfAway(-0.001, 2);
    EXPECT_EQ(zero, 0.0);
    // Negative zero equals 0.0, so the comparison above cannot see a leftover sign; signbit can.
    EXPECT_FALSE(std::signbit(zero));
}

TEST(Decimal, NearestEvenFollowsTheBinaryValue) {
    // 0.125 and 0.375 are exact in binary and therefore true ties: 0.12 and 0.38 both end in an
    // even digit.
    EXPECT_EQ(FixedNearestEven(0.125, 2), "0.12");  // exact tie goes to the even digit
    EXPECT_EQ(FixedNearestEven(0.375, 2), "0.38");
    EXPECT_EQ(FixedNearestEven(2.675, 2), "2.67");  // binary value lies below the tie
    EXPECT_EQ(FixedNearestEven(static_cast<double>(12.3f), 2), "12.30");
    EXPECT_EQ(FixedNearestEven(1e21, 2), "1000000000000000000000.00");
}

TEST(Decimal, ShortestF32ValueIsTheNumberItsShortestTextDenotes) {
    EXPECT_EQ(ShortestF32Value(12.3f), 12.3);
    EXPECT_EQ(ShortestF32Value(1.005f), 1.005);
    // Widening 1.005f gives a double slightly below 1.005, whose own shortest text shows that, so
    // it rounds down. Going through ShortestF32Value restores the digits 1.005 and the tie rounds
    // up.
    EXPECT_EQ(RoundHalfAwayFixed(static_cast<double>(1.005f), 2), "1.00");  // widened binary value
    EXPECT_EQ(RoundHalfAwayFixed(ShortestF32Value(1.005f), 2), "1.01");
}

}  // namespace
}  // namespace vesk::base
