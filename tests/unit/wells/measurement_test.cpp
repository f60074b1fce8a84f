#include "wells/measurement.hpp"

#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace wells = vesk::wells;

namespace {

const std::map<std::int32_t, std::string> kNames = {{5, "重力和"}, {8, "温度"}, {17, "接受天线信号幅值"}, {25, "立压"}};
const std::map<std::int32_t, std::string> kUnits = {{5, "g"}, {8, "℃"}, {17, ""}, {25, "MPa"}};

wells::RowStyle Style(bool psi, bool fahrenheit) {
    wells::RowStyle s;
    s.name = [](std::int32_t c) { auto it = kNames.find(c); return it == kNames.end() ? nullptr : &it->second; };
    s.unit = [](std::int32_t c) { auto it = kUnits.find(c); return it == kUnits.end() ? nullptr : &it->second; };
    s.psi = psi;
    s.fahrenheit = fahrenheit;
    return s;
}

// Local "YYYY-MM-DD hh:mm:ss" of a point in time.
std::string LocalText(vesk::core::SysTime t) {
    const std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

}  // namespace

TEST(DecodedValue, RoundsTheShortestDecimalFormHalfAwayFromZero) {
    struct Case {
        double v;
        int places;
        const char* text;
    };
    const std::vector<Case> cases = {
        {2.675, 2, "2.68"},   {1.005, 2, "1.01"},     {0.125, 2, "0.13"},     {-0.005, 2, "-0.01"},
        {-0.001, 2, "0.00"},  {12, 2, "12.00"},       {0, 2, "0.00"},         {-0.0, 2, "0.00"},
        {9.995, 2, "10.00"},  {-9.995, 2, "-10.00"},  {0.0123, 4, "0.0123"},  {1.00005, 4, "1.0001"},
        {-0.00004, 4, "0.0000"}, {1e-7, 2, "0.00"},   {123456789.125, 2, "123456789.13"},
        {1e21, 2, "1000000000000000000000.00"},       {0.5, 0, "1"},          {3.14159, 4, "3.1416"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wells::RoundDecodedValue(c.v, c.places), c.text) << c.v << " to " << c.places;
    }
}

TEST(DecodedValue, FormatsNameUnitAndConversion) {
    struct Case {
        std::int32_t code;
        double raw;
        bool psi, fahrenheit;
        const char *value, *name, *unit;
    };
    const std::vector<Case> cases = {
        {25, 2.5, true, false, "362.60", "立压", "psi"},
        {25, 2.5, false, false, "2.50", "立压", "MPa"},
        {25, 1, true, false, "145.04", "立压", "psi"},
        {25, 2.5, false, true, "2.50", "立压", "MPa"},  // ℉ setting leaves pressure alone
        {8, 20, false, true, "68.00", "温度", "℉"},
        {8, 100, false, true, "212.00", "温度", "℉"},
        {8, 20, true, false, "20.00", "温度", "℃"},
        {8, -17.78, false, true, "0.00", "温度", "℉"},  // -0.004 shows no minus sign
        {5, 1.00005, true, true, "1.0001", "重力和", "g"},
        {999, 2.675, true, true, "2.68", "999", ""},
        {17, 3.3333, true, true, "3.33", "接受天线信号幅值", ""},
    };
    for (const auto& c : cases) {
        const auto f = wells::FormatValue(c.code, c.raw, Style(c.psi, c.fahrenheit));
        EXPECT_EQ(f.value, c.value) << c.code << " " << c.raw;
        EXPECT_EQ(f.name, c.name) << c.code;
        EXPECT_EQ(f.unit, c.unit) << c.code;
    }
}

TEST(DecodedValue, RowKeepsRequestNameAndUnroundedFloats) {
    wells::DecodedRow row{"W-7", 1234.5, "2024-03-07T09:05:01Z", 25, 2.5, 0.1, 1};
    auto style = Style(true, false);
    style.date_form = [](const std::string& t) { return "[" + t + "]"; };
    const auto d = wells::FormatRow(row, "井A", style);
    EXPECT_EQ(d.time, "[2024-03-07 09:05:01]");
    EXPECT_EQ(d.welldepth, 1234.5f);
    EXPECT_EQ(d.precision, 0.1f);
    EXPECT_EQ(d.decodevalue, "362.60");
    EXPECT_EQ(d.wellname, "井A");
    EXPECT_EQ(d.wellnum, "W-7");
    EXPECT_EQ(d.ifWarning, 1);
    EXPECT_EQ(d.unit, "psi");
}

TEST(TimeWarning, OnlyMoreThanAnHourAhead) {
    using namespace std::chrono;
    const auto now = floor<seconds>(system_clock::now());
    struct Case {
        std::string time;
        std::int32_t warn;
    };
    const std::vector<Case> cases = {
        {LocalText(now + hours(2)), 1},
        {LocalText(now + minutes(30)), 0},
        {LocalText(now + seconds(3600)), 0},
        {LocalText(now + seconds(3601)), 1},
        {LocalText(now - hours(5)), 0},
        {"2999-01-01", 0},
        {"2999-01-01T00:00:00", 0},
        {"2999-02-30 00:00:00", 0},
        {"2999-01-01 00:00:00", 1},
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(wells::TimeWarn(c.time, now), c.warn) << c.time;
}

TEST(TimeText, NormalisationAndTimeOfDay) {
    EXPECT_EQ(wells::NormalizeTime("2024-03-07T09:05:01Z"), "2024-03-07 09:05:01");
    EXPECT_EQ(wells::NormalizeTime("2024-03-07 09:05:01.123"), "2024-03-07 09:05:01");
    EXPECT_EQ(wells::NormalizeTime("2024-03-07"), "2024-03-07");
    EXPECT_EQ(wells::TimeOfDay("2024-03-07 10:00:05"), "10:00:05");
    EXPECT_EQ(wells::TimeOfDay("2024-03-07 10:00"), "00:00:00");
    EXPECT_EQ(wells::TwoDecimals(static_cast<double>(0.125f)), "0.12");
    EXPECT_EQ(wells::TwoDecimals(static_cast<double>(4.1f)), "4.10");
}
