/*
 * Pins the exact text a decoded reading is shown as, and how reading times are judged and cut. The
 * formatting tests build a style that points at one shared set of filled lookup tables, pass it in
 * with a code and a raw number, and compare whole strings. The time tests need no tables.
 */
#include "wells/measurement.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/clock.hpp"
#include "shared/lookup_tables.hpp"

namespace wells = vesk::wells;
using vesk::base::Lang;

namespace {

// Filled once, on the first call. The object is static because each style stores its address, so
// it has to outlive them all.
const vesk::shared::LookupTables& Tables() {
    static const vesk::shared::LookupTables tables = [] {
        vesk::shared::LookupTables t;
        t.FillWellParaNameMap();
        t.FillWellParaUnitMap();
        t.FillWellParaNameMapEn();
        t.FillWellParaUnitMapEn();
        t.FillMonthEnName();
        return t;
    }();
    return tables;
}

wells::RowStyle Style(const char* r1, const char* r2, Lang lang = Lang::kZh) {
    wells::RowStyle s{&Tables(), lang, {}};
    s.ps.r1 = r1;
    s.ps.r2 = r2;
    s.ps.r3 = "1";
    return s;
}

}  // namespace

TEST(MeasurementRow, RoundsNamesAndConverts) {
    // r1 picks the pressure unit and r2 the temperature unit, matched as exact text: "2" gives
    // psi, while "02" stays in MPa. Converted values are rounded too, so 20 ℃ becomes 20 * 1.8 +
    // 32 = "68.00". The pressure factor is pinned: 145.0377 would turn 2.5 into 362.59, not
    // 362.60.
    struct Case {
        std::int32_t code;
        double raw;
        const char *r1, *r2;
        Lang lang;
        const char *value, *name, *unit;
    };
    // 25 is a pressure in MPa, 8 a temperature in ℃, 5 a four-place code, 17 has an empty unit.
    const std::vector<Case> cases = {
        {25, 2.5, "2", "1", Lang::kZh, "362.60", "ZV内环空压力", "psi"},
        {25, 2.5, "2", "1", Lang::kEn, "362.60", "ZV-APWD-Inner", "psi"},
        {25, 1, "2", "1", Lang::kZh, "145.04", "ZV内环空压力", "psi"},
        {25, 2.5, "1", "2", Lang::kZh, "2.50", "ZV内环空压力", "MPa"},
        {25, 2.5, "02", "1", Lang::kZh, "2.50", "ZV内环空压力", "MPa"},
        {8, 20, "1", "2", Lang::kZh, "68.00", "温度", "℉"},
        {8, 100, "1", "2", Lang::kEn, "212.00", "TEMP", "℉"},
        {8, 20, "2", "1", Lang::kZh, "20.00", "温度", "℃"},
        {8, -17.78, "1", "2", Lang::kZh, "0.00", "温度", "℉"},  // -0.004 °F loses its sign
        {1, 2.675, "1", "1", Lang::kZh, "2.68", "井斜", "deg"},
        {1, 1.005, "1", "1", Lang::kZh, "1.01", "井斜", "deg"},
        {1, 0.125, "1", "1", Lang::kZh, "0.13", "井斜", "deg"},
        {1, -0.005, "1", "1", Lang::kZh, "-0.01", "井斜", "deg"},
        {1, -0.001, "1", "1", Lang::kZh, "0.00", "井斜", "deg"},
        {1, 12, "1", "1", Lang::kZh, "12.00", "井斜", "deg"},
        {5, 1.00005, "2", "2", Lang::kZh, "1.0001", "重力和", "g"},
        {5, -0.00004, "1", "1", Lang::kZh, "0.0000", "重力和", "g"},
        {999, 2.675, "2", "2", Lang::kZh, "2.68", "999", ""},
        {17, 3.3333, "2", "2", Lang::kZh, "3.33", "接受天线信号幅值", ""},
    };
    // Ties round away from zero on the decimal form: 1.005 gives "1.01" although the stored double
    // lies just below it, where plain printf rounding gives 1.00. The unknown code 999 is named by
    // its own digits and has no unit.
    for (const auto& c : cases) {
        const auto f = wells::FormatValue(c.code, c.raw, Style(c.r1, c.r2, c.lang));
        EXPECT_EQ(f.value, c.value) << c.code << " " << c.raw;
        EXPECT_EQ(f.name, c.name) << c.code;
        EXPECT_EQ(f.unit, c.unit) << c.code;
    }
}

TEST(MeasurementRow, KeepsRequestNameUnroundedFloatsAndDateForm) {
    const wells::DecodedRow row{"W-7", 1234.5, "2024-03-07T09:05:01Z", 25, 2.5, 0.1, 1};
    auto style = Style("2", "1");
    style.ps.r3 = "3";
    style.ps.r4 = true;
    const auto d = wells::FormatRow(row, "井A", style);
    // The clock time is carried over unshifted despite the Z.
    EXPECT_EQ(d.time, "07/Mar/2024 09:05:01");
    EXPECT_EQ(d.welldepth, 1234.5f);
    // A double 0.1 does not equal 0.1f, so the precision must be a float here, not rounded to two
    // places.
    EXPECT_EQ(d.precision, 0.1f);
    EXPECT_EQ(d.decodevalue, "362.60");
    EXPECT_EQ(d.wellname, "井A");
    EXPECT_EQ(d.wellnum, "W-7");
    EXPECT_EQ(d.ifWarning, 1);
    EXPECT_EQ(d.unit, "psi");
    // A date without a time gives empty text.
    EXPECT_EQ(wells::FormatRow({"", 0, "2024-03-07", 1, 0, 0, 0}, "x", style).time, "");
}

TEST(MeasurementRow, TimeWarningOnlyMoreThanAnHourAhead) {
    using namespace std::chrono;
    // Cut to whole seconds, as the formatted text is, so the 3600 and 3601 second cases fall
    // exactly on either side of the limit.
    const auto now = floor<seconds>(system_clock::now());
    struct Case {
        std::string time;
        std::int32_t warn;
    };
    const std::vector<Case> cases = {
        {vesk::base::FormatLocalDateTime(now + hours(2)), 1},
        {vesk::base::FormatLocalDateTime(now + minutes(30)), 0},
        {vesk::base::FormatLocalDateTime(now + seconds(3600)), 0},
        {vesk::base::FormatLocalDateTime(now + seconds(3601)), 1},
        {vesk::base::FormatLocalDateTime(now - hours(5)), 0},
        {"2999-01-01 00:00:00", 1},
        {"2999-01-01", 0},
        {"2999-01-01T00:00:00", 0},
        {"", 0},
    };
    // Text that lacks the full date, space and time form never warns, even for the year 2999.
    for (const auto& c : cases) EXPECT_EQ(wells::TimeWarn(c.time, now), c.warn) << c.time;
}

TEST(MeasurementRow, TimeOfDayOfAReading) {
    EXPECT_EQ(wells::TimeOfDay("2024-03-07 10:00:05"), "10:00:05");
    EXPECT_EQ(wells::TimeOfDay("2024-03-07T10:00:05Z"), "10:00:05");
    // Without seconds the whole result falls back to midnight; the 10:00 is not kept.
    EXPECT_EQ(wells::TimeOfDay("2024-03-07 10:00"), "00:00:00");
}
