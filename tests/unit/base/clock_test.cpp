#include "base/clock.hpp"

#include <gtest/gtest.h>

TEST(Clock, RealClockAdvances) {
    const auto a = vesk::core::RealClock().Now();
    EXPECT_LE(a, vesk::core::RealClock().Now());
}
