/*
 * Runs tables of texts through three number conversions that treat unusable input differently:
 * WholeOrZero gives 0, SqlInt throws db::Error and PlaceNumber gives "0.00". Rows are independent
 * of each other, and a failing row prints its text.
 */
#include "instruments/numbers.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "db/db.hpp"

namespace vesk::instruments {
namespace {

TEST(WholeOrZero, TakesOnlyASignedRunOfDigits) {
    const struct {
        const char* text;
        std::int64_t want;
    } cases[] = {
        {"3", 3},
        {"+3", 3},
        {"-12", -12},
        {"", 0},
        {"abc", 0},
        {"3.0", 0},
        {" 3", 0},
        {"3 ", 0},
        {"+-3", 0},
        {"++3", 0},
        {"99999999999999999999", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(WholeOrZero(c.text), c.want) << c.text;
}

// Spaces around the digits are dropped, so blank text gives 0, as does a lone "-". A space between
// digits, a trailing letter or a tab refuses the text. 2147483648 is one past the 32-bit maximum
// and is refused, not wrapped.
TEST(SqlInt, ConvertsAsTheDatabaseDoesForAnIntColumn) {
    const struct {
        const char* text;
        std::optional<std::int32_t> want;  // none: the write is refused
    } cases[] = {
        {"12", 12},
        {" 12 ", 12},
        {"+5", 5},
        {"-7", -7},
        {"", 0},
        {"   ", 0},
        {"-", 0},
        {"12a", {}},
        {"1 2", {}},
        {"1.5", {}},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", {}},
        {"99999999999999999999", {}},
        {"\t1", {}},
    };
    for (const auto& c : cases) {
        if (c.want) {
            EXPECT_EQ(SqlInt(std::string_view(c.text)), *c.want) << c.text;
        } else {
            EXPECT_THROW(SqlInt(std::string_view(c.text)), db::Error) << c.text;
        }
    }
    EXPECT_THROW(SqlInt(std::int64_t{2147483648}), db::Error);
}

// Rounding follows the decimal digits, not the binary value: 2.675 is stored as a double slightly
// below the tie, yet gives 2.68. Ties go away from zero, so -0.005 gives -0.01.
TEST(PlaceNumber, RoundsTheShortestFormToTwoDecimals) {
    const struct {
        const char* text;
        const char* want;
    } cases[] = {
        {"116.3974", "116.40"}, {"39.905", "39.91"}, {"512.5", "512.50"}, {"-0.005", "-0.01"}, {"1e2", "100.00"},
        {"+2.675", "2.68"},     {"", "0.00"},        {"abc", "0.00"},     {" 1", "0.00"},      {"1e400", "0.00"},
        {"inf", "0.00"},        {"NaN", "0.00"},     {"+-1", "0.00"},
    };
    for (const auto& c : cases) EXPECT_EQ(PlaceNumber(c.text), c.want) << c.text;
}

}  // namespace
}  // namespace vesk::instruments
