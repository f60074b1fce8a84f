/*
 * Checks the tables that give each parameter code its name and unit in Chinese and English, and
 * each month its English name. A new LookupTables is empty, so the fixture fills all five tables
 * before each test. The Find methods return null for a code without an entry, while ParaName and
 * ParaUnit fall back to the number as text and to an empty unit. The difference matters because an
 * existing entry may have an empty unit too.
 */
#include "shared/lookup_tables.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

namespace vesk::shared {
namespace {

class LookupTablesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        t_.FillWellParaNameMap();
        t_.FillWellParaUnitMap();
        t_.FillWellParaNameMapEn();
        t_.FillWellParaUnitMapEn();
        t_.FillMonthEnName();
    }
    LookupTables t_;
};

// The ranges hold 37 + 17 + 25 + 34 + 40 + 3 codes, and with 2005 that makes the 157 asserted
// below. A code added to the tables has to be added here, and that number raised.
std::set<std::int32_t> ExpectedCodes() {
    std::set<std::int32_t> codes;
    const auto add = [&codes](int from, int to) {
        for (int c = from; c <= to; ++c) codes.insert(c);
    };
    add(1, 37);
    add(39, 55);
    add(60, 84);
    add(86, 119);
    add(212, 251);
    add(2000, 2002);
    codes.insert(2005);
    return codes;
}

TEST_F(LookupTablesTest, EveryTableHoldsExactlyTheSameCodes) {
    const auto expected = ExpectedCodes();
    ASSERT_EQ(expected.size(), 157u);
    for (const auto lang : {base::Lang::kZh, base::Lang::kEn}) {
        std::set<std::int32_t> names, units;
        // The scan starts below zero and runs well past 2005, so an entry outside the expected
        // ranges shows up as an extra code.
        for (std::int32_t c = -10; c <= 3000; ++c) {
            if (const auto* n = t_.FindParaName(c, lang)) {
                names.insert(c);
                EXPECT_FALSE(n->empty()) << c;
            }
            // A unit counts as present even when it is empty, which is why only names are checked
            // for content.
            if (t_.FindParaUnit(c, lang)) units.insert(c);
        }
        EXPECT_EQ(names, expected);
        EXPECT_EQ(units, expected);
    }
}

TEST_F(LookupTablesTest, CodesWithoutEntryAreNamedByTheirNumber) {
    // Most of these codes sit right beside a range: 38 and 85 in one-code gaps, 120, 252 and 2003
    // just after an end.
    for (const std::int32_t code : {38, 0, -1, 2003, 252, 85, 120}) {
        for (const auto lang : {base::Lang::kZh, base::Lang::kEn}) {
            EXPECT_EQ(t_.ParaName(code, lang), std::to_string(code));
            EXPECT_EQ(t_.ParaUnit(code, lang), "");
        }
    }
}

TEST_F(LookupTablesTest, UnfilledTablesFallBackToo) {
    // Code 1 has an entry once the tables are filled, yet here it is named by its number like an
    // unknown code.
    const LookupTables empty;
    EXPECT_EQ(empty.ParaName(1, base::Lang::kZh), "1");
    EXPECT_EQ(empty.ParaUnit(1, base::Lang::kEn), "");
    EXPECT_FALSE(empty.MonthEnName("01"));
}

struct EntryCase {
    std::int32_t code;
    const char* name_zh;
    const char* name_en;
    const char* unit_zh;
    const char* unit_en;
};

TEST_F(LookupTablesTest, EntriesAreKeptExactly) {
    // Texts are compared to the byte, so the trailing blank of code 24 and the apostrophe of code
    // 54 are part of the entry. Some codes, such as 212, hold their Chinese name in the English
    // table as well.
    const EntryCase cases[] = {
        {1, "井斜", "INC", "deg", "deg"},
        {6, "磁场强度", "MT", "μT", "μT"},
        {8, "温度", "TEMP", "℃", "℃"},
        {17, "接受天线信号幅值", "NearBit-Torque", "", ""},
        {24, "近钻头左伽马 ", "NLEFTGAMMA ", "API ", "API "},
        {54, "'钻铤式方位左伽马", "C-FGAMAZ.GRALFM", "'API", "'API"},
        {60, "R12PHF", "R34PHF", "Ω.m", "Ω.m"},
        {61, "R34PHF", "R12PHF", "Ω.m", "Ω.m"},
        {63, "R34PLF", "R12PLF", "Ω.m", "Ω.m"},
        {72, "G_ERH", "G_ERH", "°/s", "deg/s"},
        {73, "G_BIAS", "G_BIAS", "°/s", "deg/s"},
        {78, "G_WX", "G_WX", "deg/s", "deg/s"},
        {83, "底层流度", "FOF", "D/cP", "D/cP"},
        {103, "自定义参数16", "Custom parameter16", "", ""},
        {106, "粘滑", "SlipV", "%", "%"},
        {119, "副电池电量", "Secondary Battery Quantity", "Ah", "Ah"},
        {212, "起始序列", "起始序列", "", ""},
        {216, "压力1", "压力1", "MPa", "MPa"},
        {227, "电机模式", "电机模式", "", ""},
        {245, "温度", "温度", "℃", "℃"},
        {251, "接收指令类型", "接收指令类型", "", ""},
        {2000, "井斜", "井斜", "deg", "deg"},
        {2002, "TG值", "TG值", "mG", "mG"},
        {2005, "探管式自然伽马", "PGAMMA", "API", "API"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(t_.ParaName(c.code, base::Lang::kZh), c.name_zh) << c.code;
        EXPECT_EQ(t_.ParaName(c.code, base::Lang::kEn), c.name_en) << c.code;
        EXPECT_EQ(t_.ParaUnit(c.code, base::Lang::kZh), c.unit_zh) << c.code;
        EXPECT_EQ(t_.ParaUnit(c.code, base::Lang::kEn), c.unit_en) << c.code;
    }
}

TEST_F(LookupTablesTest, ConvertibleUnitsSitAtTheirCodes) {
    // ConvertUnit matches "MPa" and "℃" exactly, so these sets are the codes a conversion can
    // apply to. A unit spelled with an extra blank would drop its code from the set.
    std::set<std::int32_t> mpa, celsius, empty;
    for (std::int32_t c = 0; c <= 3000; ++c) {
        const auto* unit = t_.FindParaUnit(c, base::Lang::kZh);
        if (!unit) continue;
        if (*unit == "MPa") mpa.insert(c);
        if (*unit == "℃") celsius.insert(c);
        if (unit->empty()) empty.insert(c);
        // Codes 72 and 73 read °/s in Chinese and deg/s in English; elsewhere both languages share
        // the unit. Dereferencing the English entry relies on both tables holding the same codes.
        if (c != 72 && c != 73) {
            EXPECT_EQ(*unit, *t_.FindParaUnit(c, base::Lang::kEn)) << c;
        }
    }
    EXPECT_EQ(mpa, (std::set<std::int32_t>{25, 26, 30, 81, 82, 84, 216, 217, 218, 248}));
    EXPECT_EQ(celsius, (std::set<std::int32_t>{8, 31, 45, 74, 113, 245}));
    EXPECT_EQ(empty.size(), 27u);
}

TEST_F(LookupTablesTest, MonthNames) {
    const char* const want[] = {"Jan", "Feb", "Mar", "Apr", "May", "June", "July", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int m = 1; m <= 12; ++m) {
        // Keys have two digits, as in a date text: 6 is looked up as "06", and plain "6" finds
        // nothing.
        const std::string key = (m < 10 ? "0" : "") + std::to_string(m);
        EXPECT_EQ(t_.MonthEnName(key), want[m - 1]) << key;
    }
    for (const char* absent : {"6", "13", "00", "", "June"}) {
        EXPECT_FALSE(t_.MonthEnName(absent)) << absent;
    }
}

}  // namespace
}  // namespace vesk::shared
