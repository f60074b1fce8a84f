#include "base/clock.hpp"

#include <gtest/gtest.h>

// The real clock reads the system's time: each reading lies between two readings of the system
// clock taken around it, and so do the monotonic ones.
TEST(Clock, RealClockAdvances) {
    const auto sys_before = std::chrono::system_clock::now();
    const auto steady_before = std::chrono::steady_clock::now();
    const auto a = vesk::base::RealClock().Now();
    const auto s = vesk::base::RealClock().Steady();
    const auto b = vesk::base::RealClock().Now();
    const auto sys_after = std::chrono::system_clock::now();
    const auto steady_after = std::chrono::steady_clock::now();
    EXPECT_LE(sys_before, a);
    EXPECT_LE(a, b);
    EXPECT_LE(b, sys_after);
    EXPECT_LE(steady_before, s);
    EXPECT_LE(s, steady_after);
    EXPECT_EQ(&vesk::base::RealClock(), &vesk::base::RealClock());
}
