// The edit flag with the shown record time, and the service personnel of a well's runs.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "instruments/lcm_records.hpp"
#include "shared/display.hpp"
#include "support/fake_clock.hpp"

namespace vesk::instruments {
namespace {

TEST(EditFlag, TrueBelowTwelveHoursAndForFutureTimes) {
    const base::SysTime now = test::LocalTime(2024, 3, 7, 9, 5, 1);
    const struct {
        const char* stored;
        bool want;
    } cases[] = {
        {"2024-03-07 09:05:01", true},   // this very moment
        {"2024-03-06 21:06:01", true},   // 11 h 59 min ago
        {"2024-03-06 21:05:02", true},   // one second short of 12 h
        {"2024-03-06 21:05:01", false},  // 12 h exactly
        {"2023-01-01 00:00:00", false},
        {"2024-03-08 09:05:01", true},  // a day ahead
        {"9999-12-31 23:59:59", true},  // beyond the clock's range
        {"0001-01-01 00:00:00", false},
        {"2024-03-07", false},  // not a date-time
        {"", false},
        {"2024-03-07T09:05:01Z", false},  // only the normalised form reads
    };
    for (const auto& c : cases) EXPECT_EQ(EditFlag(c.stored, now), c.want) << c.stored;
    // Fractional hours decide: half a second short of 12 hours is still inside.
    EXPECT_TRUE(EditFlag("2024-03-06 21:05:01", test::LocalTime(2024, 3, 7, 9, 5, 0, 500)));
}

TEST(ShowRecordTime, NormalisesLongTextsAndKeepsShortOnes) {
    shared::LookupTables tables;
    tables.FillMonthEnName();
    model::page_setting_req ps = shared::DefaultPageSetting();
    ps.r3 = "2";
    const base::SysTime now = test::LocalTime(2024, 3, 7, 12, 0, 0);
    const ShownRecordTime column = ShowRecordTime(tables, "2024-03-07T09:05:01Z", ps, now);
    EXPECT_EQ(column.time, "03-07-2024 09:05:01");
    EXPECT_TRUE(column.if_show_op);
    const ShownRecordTime text = ShowRecordTime(tables, "2024-03-07 01:00:00", ps, now);
    EXPECT_EQ(text.time, "03-07-2024 01:00:00");
    EXPECT_TRUE(text.if_show_op);
    const ShownRecordTime short_text = ShowRecordTime(tables, "2024-03-07", ps, now);
    EXPECT_EQ(short_text.time, "2024-03-07");
    EXPECT_FALSE(short_text.if_show_op);
}

model::List<model::Drilling> Runs(std::vector<std::pair<std::string, std::string>> runs) {
    std::vector<model::Drilling> out;
    for (auto& [num, servicer] : runs) {
        model::Drilling d;
        d.Drilling_num = num;
        d.Servicer = servicer;
        out.push_back(d);
    }
    return out;
}

TEST(LatestServicer, FirstRunWithTheLargestWholeNumber) {
    EXPECT_EQ(LatestServicer(Runs({{"1", "a"}, {"2", "b"}, {"3", "c"}})), "c");
    EXPECT_EQ(LatestServicer(Runs({{"1", "a"}, {"3", "b"}, {"3", "c"}})), "b");
    EXPECT_EQ(LatestServicer(Runs({{"2", "a"}, {"x", "b"}, {"2", "c"}})), "a");
    EXPECT_EQ(LatestServicer(Runs({{"x", "a"}, {"3.5", "b"}, {"0", "c"}})), "a");  // all count 0
    EXPECT_EQ(LatestServicer(Runs({{"-1", "a"}, {"y", "b"}})), "b");               // 0 beats -1
    EXPECT_EQ(LatestServicer(Runs({{"1", "a"}, {"4", ""}})), "");                  // an empty Servicer stands
    EXPECT_EQ(LatestServicer(Runs({})), std::nullopt);
    EXPECT_EQ(LatestServicer(std::nullopt), std::nullopt);  // the record could not be read
}

}  // namespace
}  // namespace vesk::instruments
