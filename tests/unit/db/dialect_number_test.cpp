// The numeric comparison of a text column, as each backend writes it.
#include <gtest/gtest.h>

#include "db/dialect.hpp"

namespace vesk::db {
namespace {

TEST(Dialect, NumberAbove) {
    EXPECT_EQ(Dialect(Backend::kSqlServer, "x").NumberAbove("[workTime]", 1000),
              "TRY_CAST([workTime] AS float) > 1000");
    EXPECT_EQ(Dialect(Backend::kSqlite, "x").NumberAbove("[workTime]", 1000), "CAST([workTime] AS REAL) > 1000");
}

}  // namespace
}  // namespace vesk::db
