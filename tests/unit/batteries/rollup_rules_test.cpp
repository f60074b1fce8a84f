// The rules of the per-battery roll-up: code parts, rated-life texts, rated and remaining hours.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "batteries/rollup.hpp"

namespace vesk::batteries {
namespace {

// A code with n slashes gives n + 1 parts, so the result is never an empty list: even the empty
// code has one empty part.
TEST(SplitCode, EverySlashSplitsAndEmptyPartsCount) {
    using V = std::vector<std::string>;
    EXPECT_EQ(SplitCode("A"), V{"A"});
    // The parentheses keep the macro from taking the comma inside the braces as the end of its
    // argument.
    EXPECT_EQ(SplitCode("A/B"), (V{"A", "B"}));
    EXPECT_EQ(SplitCode("A/"), (V{"A", ""}));
    EXPECT_EQ(SplitCode("/"), (V{"", ""}));
    EXPECT_EQ(SplitCode(""), V{""});
    EXPECT_EQ(SplitCode("A//B"), (V{"A", "", "B"}));
}

// The whole text must be one finite decimal number, otherwise the result is 0. A leading plus or
// minus is accepted, but a leading blank, a trailing unit or a hexadecimal form is not. Values too
// large or too small for a double also give 0.
TEST(ParseRatedLife, OnlyFiniteNumbersCount) {
    const struct {
        const char* text;
        double hours;
    } cases[] = {
        {"200", 200}, {"+120.5", 120.5}, {"-3", -3}, {"1e3", 1000}, {".5", 0.5}, {"", 0},
        {"abc", 0},   {"12h", 0},        {" 12", 0}, {"NaN", 0},    {"nan", 0},  {"inf", 0},
        {"-Inf", 0},  {"1e400", 0},      {"++1", 0}, {"+", 0},      {"0x10", 0}, {"1e-400", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseRatedLife(c.text), c.hours) << c.text;
}

TEST(RateBattery, RatedAndRemainingHours) {
    const float kMax = std::numeric_limits<float>::max();
    const struct {
        const char* name;
        double sum;
        std::size_t parts;
        // The rated life per battery taken from the runs, which may be absent. It matters only
        // when the sum is no rated life.
        std::optional<float> runs;
        float uset;
        const char* b_life;
        float remaining;
    } cases[] = {
        // The records' sum is the rated total shown, and what the hours used are taken from.
        {"records of two parts", 220, 2, 180.0f, 50, "220.00", 170},
        {"records of one part", 100, 1, std::nullopt, 20.5f, "100.00", 79.5f},
        // Below 1 the runs' rated life, per battery, or 200 per battery.
        {"runs' life for two parts", 0, 2, 180.0f, 10, "360.00", 350},
        {"fallback, one part", 0, 1, 0.0f, 0, "200.00", 200},
        {"fallback, two parts", 0, 2, std::nullopt, 0, "400.00", 400},
        {"0.5 is no rated life", 0.5, 1, 220.0f, 20, "220.00", 200},
        {"-0.9 is no rated life", -0.9, 1, std::nullopt, 0, "200.00", 200},
        {"runs' 0.5 is none either", 0, 1, 0.5f, 0, "200.00", 200},
        {"runs' infinity is none", 0, 1, std::numeric_limits<float>::infinity(), 0, "200.00", 200},
        {"exactly 1 counts", 1, 1, 180.0f, 0, "1.00", 1},
        // Nothing left.
        {"used beyond the rated total", 200, 1, std::nullopt, 250, "200.00", 0},
        {"used exactly the rated total", 200, 1, std::nullopt, 200, "200.00", 0},
        {"a negative rated total", -5, 1, 180.0f, 0, "-5.00", 0},
        // A total beyond 32 bits is held at the largest 32-bit value.
        {"beyond 32 bits", 1e300, 1, std::nullopt, 0, nullptr, kMax},
        {"two decimals, nearest", 100.125, 1, std::nullopt, 0, "100.12", 100.125f},
    };
    for (const auto& c : cases) {
        const auto r = RateBattery(c.sum, c.parts, c.runs, c.uset);
        // A null text marks the case whose hundreds of digits are not spelled out in the table.
        if (c.b_life) {
            EXPECT_EQ(r.b_life, c.b_life) << c.name;
        }
        EXPECT_EQ(r.remaining_t, c.remaining) << c.name;
    }
    // Only the remaining hours are held at the 32-bit maximum; the text shows the full number.
    // That is 301 digits before the point, then the point and two decimals.
    EXPECT_EQ(RateBattery(1e300, 1, std::nullopt, 0).b_life.size(), 301u + 3u);
}

}  // namespace
}  // namespace vesk::batteries
