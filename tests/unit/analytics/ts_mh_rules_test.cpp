// The interval conversion, the English unit words and the construction log's save time.
#include "analytics/ts_mh_rules.hpp"

#include <gtest/gtest.h>

#include "shared/display.hpp"

namespace vesk::analytics {
namespace {

// Text with exactly one "~" is split and each side read as a whole number, where an unreadable
// side counts as 0; anything else comes back unchanged. Fahrenheit is the value x 1.8 + 32, so 20
// gives 68.00. Since single precision cannot hold 2147483647, that bound shows as 2147483648.00.
TEST(ConvertTempSection, BoundsInTheUsersUnit) {
    struct Case {
        const char* stored;
        const char* celsius;
        const char* fahrenheit;
    };
    const Case cases[] = {
        {"20~40", "20.00~40.00", "68.00~104.00"},
        {"37~150", "37.00~150.00", "98.60~302.00"},  // 37 x 1.8f rounds to 66.6f, + 32 to 98.6f
        {"-40~0", "-40.00~0.00", "-40.00~32.00"},
        {"+5~-5", "5.00~-5.00", "41.00~23.00"},
        {"abc~40", "0.00~40.00", "32.00~104.00"},
        {"20.5~40", "0.00~40.00", "32.00~104.00"},
        {" 20~40", "0.00~40.00", "32.00~104.00"},
        {"+~-", "0.00~0.00", "32.00~32.00"},
        {"~", "0.00~0.00", "32.00~32.00"},
        {"40~20", "40.00~20.00", "104.00~68.00"},                          // kept in their order
        {"99999999999~-5", "2147483648.00~-5.00", "3865470464.00~23.00"},  // clamped, then single precision
        {"-99999999999~2147483647", "-2147483648.00~2147483648.00", "-3865470464.00~3865470464.00"},
        {"10~20~30", "10~20~30", "10~20~30"},
        {"25", "25", "25"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ConvertTempSection(c.stored, "1"), c.celsius) << c.stored;
        // An empty unit counts as Celsius.
        EXPECT_EQ(ConvertTempSection(c.stored, ""), c.celsius) << c.stored;
        EXPECT_EQ(ConvertTempSection(c.stored, "2"), c.fahrenheit) << c.stored;
    }
    EXPECT_EQ(ConvertTempSection("20~40", " 2"), "20.00~40.00");  // only exactly "2" is ℉
}

// Each unit word is replaced wherever it stands. Hours and minutes bring a blank after them, so
// "20m " keeps one at its end, and a doubled seconds word gives "ss". For working times the flag
// decides whether a blank follows the "d"; text without a unit word stays as it is.
TEST(EnglishWords, DurationsAndWorkingTimes) {
    EXPECT_EQ(EnglishDuration("3小时20分钟5秒"), "3h 20m 5s");
    EXPECT_EQ(EnglishDuration("20分钟"), "20m ");
    EXPECT_EQ(EnglishDuration("5秒秒"), "5ss");
    EXPECT_EQ(EnglishDuration(""), "");

    EXPECT_EQ(EnglishWorkTime("3天5小时", true), "3d 5hrs");
    EXPECT_EQ(EnglishWorkTime("3天5小时", false), "3d5hrs");
    EXPECT_EQ(EnglishWorkTime("12小时", true), "12hrs");
    EXPECT_EQ(EnglishWorkTime("运行中", true), "运行中");
}

TEST(LogSaveTime, PageAndFile) {
    shared::LookupTables tables;
    tables.FillMonthEnName();
    model::page_setting_req ps = shared::DefaultPageSetting();
    // With this setting the cases expect day, month, year: 2024-03-07 becomes 07/03/2024.
    ps.r3 = "3";
    struct Case {
        const char* stored;
        const char* page;
        const char* file;
    };
    // The 1900-01-01 values stand for no time and give an empty text in both places. The page and
    // the file differ only for a bare date.
    const Case cases[] = {
        {"2024-03-07 09:05:01", "07/03/2024 09:05:01", "07/03/2024 09:05:01"},
        {"2024-03-07T09:05:01Z", "07/03/2024 09:05:01", "07/03/2024 09:05:01"},
        {"1900-01-01 00:00:00", "", ""},
        {"1900-01-01T00:00:00Z", "", ""},
        {"", "", ""},
        {"2024-03-07", "", "2024-03-07"},  // too short for the page, kept in the file
        {"2024/03/07 09:05:01", "", ""},   // not three parts joined by "-"
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LogSaveTime(tables, c.stored, ps, true), c.page) << c.stored;
        EXPECT_EQ(LogSaveTime(tables, c.stored, ps, false), c.file) << c.stored;
    }
}

}  // namespace
}  // namespace vesk::analytics
