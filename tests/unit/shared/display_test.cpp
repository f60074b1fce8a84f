/*
 * Checks how stored times, units and per-user page settings turn into what a user sees. The date
 * tests use a fixture because forms with month names read them from lookup tables; r3 picks the
 * order of the date parts and r4 the month name. Unit conversion hangs on r1 and r2. Text that is
 * no time gives an empty string when formatted and kZeroTime when parsed.
 */
#include "shared/display.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <string>

namespace vesk::shared {
namespace {

// Differs from the defaults in r3 and r4 alone, so a date case depends on nothing else in the
// settings.
model::page_setting_req Ps(std::string r3, bool r4) {
    auto ps = DefaultPageSetting();
    ps.r3 = std::move(r3);
    ps.r4 = r4;
    return ps;
}

class DisplayTest : public ::testing::Test {
  protected:
    // Month names are the one table the date forms need. A month without a name keeps its digits,
    // as the case with month 13 shows.
    void SetUp() override { tables_.FillMonthEnName(); }
    LookupTables tables_;
};

struct DateCase {
    const char* t;
    const char* r3;
    bool r4;
    const char* time_form;  // DoTimeByPs
    const char* date_form;  // DoDateTimeByPs
};

TEST_F(DisplayTest, DateFormsFollowTheUserOrder) {
    // With r3 "3" and r4 set, the first ten characters "2024-03-07" split at "-" into three parts,
    // 03 becomes Mar, and the parts join as 07/Mar/2024. Any r3 other than exactly "2" or "3"
    // gives the year first. The time form needs 19 characters and the date form 10, so a short
    // text can have a date but no time.
    const DateCase cases[] = {
        {"2024-03-07 09:05:01", "1", false, "2024-03-07 09:05:01", "2024-03-07"},
        {"2024-03-07 09:05:01", "2", false, "03-07-2024 09:05:01", "03-07-2024"},
        {"2024-03-07 09:05:01", "3", false, "07/03/2024 09:05:01", "07/03/2024"},
        {"2024-03-07 09:05:01", "1", true, "2024-Mar-07 09:05:01", "2024-Mar-07"},
        {"2024-03-07 09:05:01", "2", true, "Mar-07-2024 09:05:01", "Mar-07-2024"},
        {"2024-03-07 09:05:01", "3", true, "07/Mar/2024 09:05:01", "07/Mar/2024"},
        {"2024-06-30 23:59:59", "1", true, "2024-June-30 23:59:59", "2024-June-30"},
        {"2024-07-01 00:00:00", "3", true, "01/July/2024 00:00:00", "01/July/2024"},
        {"2024-03-07T09:05:01Z", "1", false, "2024-03-07 09:05:01", "2024-03-07"},
        {"2024-13-07 09:05:01", "1", true, "2024-13-07 09:05:01", "2024-13-07"},  // no such month name
        {"2024-03-07 09:05:01", "", false, "2024-03-07 09:05:01", "2024-03-07"},
        {"2024-03-07 09:05:01", "9", true, "2024-Mar-07 09:05:01", "2024-Mar-07"},
        {"2024-03-07 09:05:01", "21", false, "2024-03-07 09:05:01", "2024-03-07"},  // only "2" itself
        {"2024-03-07 09:05:01", "3 ", false, "2024-03-07 09:05:01", "2024-03-07"},
        {"2024-03-07", "2", false, "", "03-07-2024"},          // too short for a time
        {"2024-03-0", "1", false, "", ""},                     // too short for a date
        {"2024-03-07 09:05:0", "1", false, "", "2024-03-07"},  // 18 characters
        {"2024/03/07 09:05:01", "1", false, "", ""},
        {"2024-3-7-1 09:05:01", "1", false, "", ""},                               // four pieces
        {"20240307 09:05:01xx", "1", false, "", ""},                               // one piece
        {"2024-03-07-09:05:01", "2", false, "03-07-2024 09:05:01", "03-07-2024"},  // 11th character ignored
        {"", "1", false, "", ""},
    };
    for (const auto& c : cases) {
        const auto ps = Ps(c.r3, c.r4);
        EXPECT_EQ(DoTimeByPs(tables_, c.t, ps), c.time_form) << c.t << " r3=" << c.r3 << " r4=" << c.r4;
        EXPECT_EQ(DoDateTimeByPs(tables_, c.t, ps), c.date_form) << c.t << " r3=" << c.r3 << " r4=" << c.r4;
    }
}

TEST(Display, NormalizeTime) {
    // Text of 19 or more characters is cut to 19 and has its "T" replaced by a blank; shorter text
    // comes back unchanged, "T" included.
    EXPECT_EQ(NormalizeTime("2024-03-07T09:05:01Z"), "2024-03-07 09:05:01");
    EXPECT_EQ(NormalizeTime("2024-03-07 09:05:01.123"), "2024-03-07 09:05:01");
    EXPECT_EQ(NormalizeTime("2024-03-07T09:05:01"), "2024-03-07 09:05:01");
    EXPECT_EQ(NormalizeTime("2024-03-07T09:05:0"), "2024-03-07T09:05:0");  // 18 characters stay
    EXPECT_EQ(NormalizeTime(""), "");
}

TEST_F(DisplayTest, ShownTimeKeepsATextTooShortForATime) {
    // Text under 19 characters is shown as it stands, but a longer one with the wrong separators
    // gives an empty string, so the fallback depends on length alone.
    const auto ps = Ps("2", false);
    EXPECT_EQ(ShownTime(tables_, "2024-03-07T09:05:01Z", ps), "03-07-2024 09:05:01");
    EXPECT_EQ(ShownTime(tables_, "2024-03-07 09:05:0", ps), "2024-03-07 09:05:0");  // 18 characters stay
    EXPECT_EQ(ShownTime(tables_, "2024/03/07 09:05:01", ps), "");                   // long enough, but no date
}

TEST(Display, UnitConversion) {
    auto ps = DefaultPageSetting();
    ps.r1 = "2";
    ps.r2 = "2";
    const auto psi = ConvertUnit(1, "MPa", ps);
    ASSERT_TRUE(psi);
    EXPECT_EQ(psi->value, "145.04");
    EXPECT_EQ(psi->unit, "psi");
    // This value pins the factor: 2.5 * 145.04 is 362.60, while the finer factor 145.0377 would
    // give 362.59.
    EXPECT_EQ(ConvertUnit(2.5, "MPa", ps)->value, "362.60");
    const auto f = ConvertUnit(100, "℃", ps);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->value, "212.00");
    EXPECT_EQ(f->unit, "℉");
    EXPECT_EQ(ConvertUnit(20, "℃", ps)->value, "68.00");
    // -17.7777 * 1.8 + 32 is about 0.00014, which must round to zero without a minus sign.
    EXPECT_EQ(ConvertUnit(-17.7777, "℃", ps)->value, "0.00");

    // The unit has to match exactly, blanks included; an empty result means that nothing was
    // converted.
    EXPECT_FALSE(ConvertUnit(1, "psi", ps));
    EXPECT_FALSE(ConvertUnit(1, "MPa ", ps));
    EXPECT_FALSE(ConvertUnit(1, "", ps));
    // Only the exact text "2" in r1 and r2 switches the conversion on, so "02" and "2 " leave the
    // value alone.
    for (const char* other : {"1", "02", "", "2 "}) {
        auto keep = DefaultPageSetting();
        keep.r1 = other;
        keep.r2 = other;
        EXPECT_FALSE(ConvertUnit(1, "MPa", keep)) << other;
        EXPECT_FALSE(ConvertUnit(1, "℃", keep)) << other;
    }
}

TEST(Display, Convert2TimeReadsLocalTime) {
    const auto t = Convert2Time("2024-03-07 09:05:01");
    ASSERT_NE(t, kZeroTime);
    // Going back through local time keeps the expected fields independent of the machine's time
    // zone. tm_year counts from 1900, so 124 is 2024, and tm_mon counts from 0, so 2 is March.
    const std::tm tm = base::ToLocalTm(t);
    EXPECT_EQ(tm.tm_year, 124);
    EXPECT_EQ(tm.tm_mon, 2);
    EXPECT_EQ(tm.tm_mday, 7);
    EXPECT_EQ(tm.tm_hour, 9);
    EXPECT_EQ(tm.tm_min, 5);
    EXPECT_EQ(tm.tm_sec, 1);
    EXPECT_EQ(Convert2Time("2024-03-07 09:05:02") - t, std::chrono::seconds(1));
    EXPECT_LT(Convert2Time("2024-02-29 00:00:00"), t);
    EXPECT_EQ(Convert2Time("9999-12-31 23:59:59"), base::SysTime::max());  // beyond the clock's range
}

TEST(Display, Convert2TimeOfBadTextIsTheZeroTime) {
    // The text must be 19 characters with digits and separators in fixed places. "2024-3-07
    // 09:05:01 " has the right length but a month of one digit, "+024" would pass a number parser
    // that takes signs, and 2023 has no 29 February.
    for (const char* bad : {"", "garbage", "2024-03-07", "2024-03-07T09:05:01", "2024-03-07 09:05:01Z",
                            "2024/03/07 09:05:01", "2024-3-07 09:05:01 ", "2024-13-07 09:05:01", "2023-02-29 00:00:00",
                            "2024-03-07 24:00:00", "2024-03-07 09:60:00", "+024-03-07 09:05:01"}) {
        EXPECT_EQ(Convert2Time(bad), kZeroTime) << bad;
    }
    // The sentinel lies before local midnight of 1 January 1970, so a time parsed from that day
    // cannot be mistaken for bad text.
    EXPECT_LT(kZeroTime, Convert2Time("1970-01-01 00:00:00"));
}

TEST(PageSettings, DefaultsForUnknownUserAndCopiesOfKeptSettings) {
    PageSettings table;
    const auto d = table.Get("nobody");
    EXPECT_EQ(d.r1, "1");
    EXPECT_EQ(d.r2, "1");
    EXPECT_EQ(d.r3, "1");
    EXPECT_FALSE(d.r4);
    EXPECT_EQ(d.r5, "");
    EXPECT_EQ(d.opuser, "");

    model::page_setting_req ps;
    ps.opuser = "alice";
    ps.opuser_uuid = "token";
    ps.r1 = "2";
    ps.r3 = "3";
    ps.r4 = true;
    ps.r5 = "x";
    table.Set("alice", ps);
    auto got = table.Get("alice");
    EXPECT_EQ(got.r1, "2");
    EXPECT_EQ(got.r2, "");  // kept as saved, not filled from the defaults
    EXPECT_EQ(got.r3, "3");
    EXPECT_TRUE(got.r4);
    EXPECT_EQ(got.r5, "x");
    EXPECT_EQ(got.opuser_uuid, "");  // the session token is never kept

    got.r1 = "changed";
    ps.r1 = "1";
    // The second Set replaces the whole entry, and the edit to the copy in got leaves no trace in
    // the table.
    table.Set("alice", ps);
    EXPECT_EQ(table.Get("alice").r1, "1");
    EXPECT_EQ(table.Get("Alice").r1, "1");  // names are exact: Alice has none of her own
    // This line tells the two names apart: alice has "3" here and Alice gets the default "1",
    // whereas r1 is "1" for both.
    EXPECT_EQ(table.Get("Alice").r3, "1");
}

}  // namespace
}  // namespace vesk::shared
