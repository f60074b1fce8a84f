// The run collector's pure rules and the battery records' JSON form.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "batteries/run_collector.hpp"
#include "model/battery.hpp"
#include "model/json.hpp"
#include "shared/display.hpp"

namespace vesk::batteries {
namespace {

// Gamma with the key gives 180 whether or not the hanger is there, and gamma with the hanger alone
// gives 220. Without gamma, the key keeps the hanger from counting: the pair gives 200, but the
// hanger by itself 250. The names may be joined by a comma or a plus. Everything else, the empty
// text included, gets 200.
TEST(RatedHoursByTools, GammaThenKeyThenHanger) {
    const struct {
        const char* tools;
        float hours;
    } cases[] = {
        {"伽马,下座键,上悬挂", 180}, {"伽马+下座键", 180}, {"伽马,上悬挂", 220}, {"伽马", 200},
        {"下座键,上悬挂", 200},      {"上悬挂", 250},      {"电阻率", 200},      {"", 200},
    };
    for (const auto& c : cases) EXPECT_EQ(RatedHoursByTools(c.tools), c.hours) << c.tools;
}

// A usable time comes out as 19 characters with a blank between date and time, so a "T", a final
// "Z" and fractions of a second are dropped. The date must exist in the calendar, and hour 24 is
// refused.
TEST(UsableTime, NormalisedOrNothing) {
    const struct {
        const char* text;
        std::optional<std::string> usable;
    } cases[] = {
        {"2024-07-01 09:00:00", "2024-07-01 09:00:00"},
        {"2024-07-01T09:00:00Z", "2024-07-01 09:00:00"},
        {"2024-07-01 09:00:00.123", "2024-07-01 09:00:00"},
        {"2024-07-01 1", std::nullopt},  // shorter than 19: never cut
        {"", std::nullopt},
        {"1900-01-01 00:00:00", std::nullopt},  // the empty time
        {"1900-01-01T00:00:00Z", std::nullopt},
        {"2024-13-45 10:00:00", std::nullopt},  // no such date
        {"2024-02-30 10:00:00", std::nullopt},
        {"2024-07-01 24:00:00", std::nullopt},
        {"abcdefghijklmnopqrs", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(UsableTime(c.text), c.usable) << c.text;
}

// The hour-by-hour reading gives what Convert2Time gives, across changes of the offset from UTC by
// an hour or by half an hour (Lord Howe Island), on whole and on half-hour offsets.
TEST(UsableTimes, AsConvert2TimeReadsThem) {
    const char* const saved = std::getenv("TZ");
    // The value is copied because the pointer from getenv may no longer hold it after the calls to
    // setenv below.
    const std::optional<std::string> tz = saved ? std::optional<std::string>(saved) : std::nullopt;
    const char* const zones[] = {"UTC0", "Europe/Berlin", "Australia/Lord_Howe", "Asia/Kolkata"};
    // Some of these local times do not exist in one of the zones: 02:30 on 31 March is skipped in
    // Berlin, and 02:15 on 6 October on Lord Howe Island, where the clock goes from 02:00 to
    // 02:30. The years 1677 and 2300 lie beyond what a 64-bit count of nanoseconds from 1970 can
    // reach.
    const char* const texts[] = {
        "2024-03-31 01:59:59", "2024-03-31 02:00:00", "2024-03-31 02:30:00", "2024-03-31 03:00:00",
        "2024-10-06 01:59:59", "2024-10-06 02:00:00", "2024-10-06 02:15:00", "2024-10-06 02:30:00",
        "2024-10-06 02:59:59", "2024-04-07 01:00:00", "2024-04-07 02:45:00", "2024-07-01T09:05:01Z",
        "1970-01-01 00:00:00", "1970-01-01 00:30:00", "2024-02-29 12:00:00", "2023-02-29 12:00:00",
        "2024-07-01 10:60:00", "2024-07-01 10:00:60", "2024-07-01 10:0a:00", "2024-07-01 10-00-00",
        "1900-01-01 00:00:00", "1677-01-01 00:00:00", "2300-01-01 00:00:00", "2024-07-01 1",
    };
    for (const char* zone : zones) {
        setenv("TZ", zone, 1);
        tzset();
        // A new object for each zone, since hours already read under one offset would be wrong
        // under another.
        UsableTimes times;
        for (int round = 0; round < 2; ++round) {  // the second round from the hours already read
            for (const char* text : texts) {
                SCOPED_TRACE(std::string(zone) + " " + text);
                const auto want = UsableTime(text);
                const auto got = times.Of(text);
                ASSERT_EQ(got.has_value(), want.has_value());
                if (!got) continue;
                EXPECT_EQ(got->text, *want);
                // The seconds must agree as well as the text, because an error in the offset would
                // show only here.
                EXPECT_EQ(got->epoch, std::chrono::duration_cast<std::chrono::seconds>(
                                          shared::Convert2Time(*want).time_since_epoch())
                                          .count());
            }
        }
    }
    // An unset TZ is restored by removing it, as an empty value would mean UTC and not the
    // system's own zone.
    if (tz) {
        setenv("TZ", tz->c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

TEST(BatteryRecords, KeysInOrder) {
    model::Well_battery_info run;
    run.b_code = "B1";
    run.sid = "S100";
    run.iid = "I7";
    run.uset = 19200.0f / 3600.0f;
    run.bt = "2024-07-01 08:00:00";
    run.wellname = "W1";
    run.Cloud_account = "C1";
    run.service_type = 1;
    run.b_life = 220;
    // Fields left unset are still written, as empty strings or 0. The hours are a 32-bit float
    // written with just enough digits to read back the same, hence 5.3333335.
    EXPECT_EQ(model::Encode(run),
              R"({"b_id":"","b_code":"B1","sid":"S100","iid":"I7","uset":5.3333335,"bt":"2024-07-01 08:00:00",)"
              R"("et":"","flag":0,"wellname":"W1","Cloud_account":"C1","service_type":1,"b_life":220})");

    // In this record the rated life is a string, so "220.00" keeps its two decimals, unlike the
    // number in the run record above. Encoding the decoded record must give the same text again,
    // with 1.1 not widened to the digits of a double.
    const auto info = model::Decode<model::battery_info>(
        R"({"b_id":"X","b_code":"A/B","uset":1.1,"remaining_t":2.5,"remaining_t1":"50%","b_life":"220.00","wellname":"W"})");
    EXPECT_EQ(info.uset, 1.1f);
    EXPECT_EQ(model::Encode(info),
              R"({"b_id":"X","b_code":"A/B","uset":1.1,"remaining_t":2.5,"remaining_t1":"50%","b_life":"220.00",)"
              R"("wellname":"W"})");
}

}  // namespace
}  // namespace vesk::batteries
