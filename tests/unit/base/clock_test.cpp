#include <gtest/gtest.h>

#include "base/clock.hpp"

TEST(Clock, RealClockAdvances) {
    const auto a = vesk::core::RealClock().Now();
    EXPECT_LE(a, vesk::core::RealClock().Now());
}
