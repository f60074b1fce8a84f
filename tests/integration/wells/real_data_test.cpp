// The newest values of a well over loopback HTTP on SQLite files.
#include <string>

#include "integration/wells/well_data_fixture.hpp"
#include "shared/display.hpp"
#include "shared/services.hpp"

namespace vesk::test {
namespace {

using nlohmann::json;

// Checks the routes that answer a well's newest rows together with its latest inclination and
// azimuth readings. SetUp stores one well whose rows make both the ordering and the rounding
// visible, and the tests vary the count, the well, the user and the clock. This constant is the
// whole answer for a negative count or an unknown well. Its "0" and "00:00:00" differ from the
// empty strings given when a well is found but has no such reading.
constexpr const char* kErrorAnswer =
    R"({"data":null,"total":0,"fw":{"value":"0","time":"00:00:00"},"jx":{"value":"0","time":"00:00:00"},"time_warn":0})";

class WellRealData : public WellDataTest {
  protected:
    void SetUp() override {
        // Inclination by code 1 and, five seconds later, by the gyro code 68; azimuth exactly 0.125.
        AddWell("rt", "RT",
                Row("2024-03-07 10:00:00", 1, "3.456") + Row("2024-03-07 10:00:05", 68, "4.1") +
                    Row("2024-03-07 09:00:00", 2, "0.125") + Row("2024-03-07 08:00:00", 25, "2.5") +
                    Row("2024-03-07 08:00:00", 25, "2.5"));
    }
};

TEST_F(WellRealData, NewestRowsAndReadings) {
    const auto a = PostJson("getWellRealData", {{"id", "rt"}, {"count", 20}});
    // Five rows are stored, but the two of code 25 are identical and count once.
    EXPECT_EQ(a["total"], 4);
    ASSERT_EQ(a["data"].size(), 4u);
    EXPECT_EQ(a["data"][0]["time"], "2024-03-07 10:00:05");
    EXPECT_EQ(a["data"][0]["decodevalue"], "4.10");
    EXPECT_EQ(a["data"][2]["decodevalue"], "0.13");  // the row keeps the decoded value rounding
    // The reading takes the later of the two inclination codes: 4.1 at 10:00:05 wins over 3.456 at
    // 10:00:00.
    EXPECT_EQ(a["jx"], json({{"value", "4.10"}, {"time", "10:00:05"}}));
    EXPECT_EQ(a["fw"], json({{"value", "0.12"}, {"time", "09:00:00"}}));  // the reading rounds to even
    EXPECT_EQ(a["time_warn"], 0);

    const auto two = PostJson("getWellRealData_en", {{"id", "rt"}, {"count", 2}});
    // The total is the number of rows returned, not the four the well has.
    EXPECT_EQ(two["total"], 2);
    EXPECT_EQ(two["data"][1]["paraname"], "INC");
}

TEST_F(WellRealData, ZeroNegativeAndUnknown) {
    // Without a count no rows are returned, yet the readings are still looked up.
    const auto none = PostJson("getWellRealData", {{"id", "rt"}});
    EXPECT_TRUE(none["data"].is_null());
    EXPECT_EQ(none["total"], 0);
    EXPECT_EQ(none["jx"]["value"], "4.10");

    EXPECT_EQ(Post("getWellRealData", {{"id", "rt"}, {"count", -1}}).body, kErrorAnswer);
    EXPECT_EQ(Post("getWellRealData", {{"id", "nowhere"}, {"count", 5}}).body, kErrorAnswer);

    AddWell("quiet", "QUIET", Row("2024-03-07 10:00:00", 1, "1"));
    const auto quiet = PostJson("getWellRealData", {{"id", "quiet"}, {"count", 5}});
    // The well has an inclination row but no azimuth row, and the absent reading is left blank,
    // not zero.
    EXPECT_EQ(quiet["fw"], json({{"value", ""}, {"time", ""}}));
    AddWell("empty", "EMPTY");
    const auto empty = PostJson("getWellRealData", {{"id", "empty"}, {"count", 5}});
    EXPECT_TRUE(empty["data"].is_null());
    EXPECT_EQ(empty["jx"], json({{"value", ""}, {"time", ""}}));
}

TEST_F(WellRealData, TimeWarningAndConversionOnTheEnglishRoute) {
    model::page_setting_req ps = shared::DefaultPageSetting();
    ps.r1 = "2";
    server_->services().page_settings.Set("psi", ps);
    server_->clock().Set(shared::Convert2Time("2024-03-07 08:00:04"));
    const auto a = PostJson("getWellRealData_en", {{"id", "rt"}, {"count", 20}, {"opuser", "psi"}});
    // The newest row, 10:00:05, is two hours and one second ahead of the clock.
    EXPECT_EQ(a["time_warn"], 1);
    EXPECT_EQ(a["data"][3]["decodevalue"], "362.60");
    EXPECT_EQ(a["data"][3]["unit"], "psi");
    server_->clock().Set(shared::Convert2Time("2024-03-07 09:30:00"));
    // Now it is just over 30 minutes ahead, which gives no warning.
    EXPECT_EQ(PostJson("getWellRealData", {{"id", "rt"}, {"count", 20}})["time_warn"], 0);
}

}  // namespace
}  // namespace vesk::test
