// A well's instrument warnings through the server, in the user's date form and units, and the
// repair records gathered for the instruments of a well.
#include "instruments/tool_warnings.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/deps.hpp"
#include "support/fake_clock.hpp"
#include "support/route_server.hpp"

namespace vesk::test {
namespace {

using nlohmann::json;

// Stores a fixed set of warnings and three kinds of user (no settings, pressure only, pressure and
// temperature) and checks how the two warning routes rewrite dates and values for them. Warnings()
// sends the same request to either route, so the Chinese and the English texts are compared in the
// same way. The ToolLcmFromWell tests do without this fixture: they call
// instruments::GetToolLcmFromWell directly on a server's services and check which repair records
// it gathers, and in which order.
class ToolWarningsTest : public ::testing::Test {
  protected:
    ToolWarningsTest() {
        // The W1 rows are stored out of time order, so the sorting has to come from the query. One
        // of them has a NULL err_level and cannot be read, and the W2 row must never show up in an
        // answer for W1.
        srv_.Exec(
            "INSERT INTO analysis_tool_warning ([time], err_level, context, context_en, wellname) VALUES "
            "('2024-03-05 08:00:00', '2', '压力 P=10(MPa) T=50(\u2103)', 'EN P=10(MPa) T=50(\u2103)', 'W1'), "
            "('2024-03-07 09:05:01', '1', '压力 T=25.3(MPa)', 'EN T=25.3(MPa)', 'W1'), "
            "('2024-03-06 08:00:00', '2', '温度 T=37.5(\u2103)', 'EN T=37.5(\u2103)', 'W1'), "
            "('2024-03-04 08:00:00', NULL, 'x', 'x', 'W1'), "
            "('2024-03-08 08:00:00', '3', 'other', 'other', 'W2');");
        model::page_setting_req ps = shared::DefaultPageSetting();
        ps.r1 = "2";
        ps.r2 = "2";
        ps.r3 = "2";
        srv_.services().page_settings.Set("both", ps);
        // The settings stored for "both" must be handed over before these two are changed. With
        // "both" a text in either unit is converted; with "psi" only pressures are.
        ps.r2 = "1";
        ps.r3 = "1";
        srv_.services().page_settings.Set("psi", ps);
    }

    json Warnings(const std::string& route, const std::string& user, const std::string& well) const {
        return srv_.Call(route, {{"opuser", user}, {"wellname", well}});
    }

    RouteServer srv_;
};

TEST_F(ToolWarningsTest, NewestFirstAsStoredWithoutSettings) {
    EXPECT_EQ(Warnings("get_tool_warning", "nobody", "W1"), json::parse(R"j({"data":[
        {"time":"2024-03-07 09:05:01","err_level":"1","context":"压力 T=25.3(MPa)"},
        {"time":"2024-03-06 08:00:00","err_level":"2","context":"温度 T=37.5(℃)"},
        {"time":"2024-03-05 08:00:00","err_level":"2","context":"压力 P=10(MPa) T=50(℃)"}]})j"));
    const std::string lines = srv_.Lines();
    // The NULL row costs one log line and is left out; the three readable rows are still answered.
    EXPECT_EQ(Occurrences(lines, "get_tool_warning_info scan upload err:"), 1u);
    EXPECT_NE(lines.find("get_tool_warning recv req end"), std::string::npos);
}

TEST_F(ToolWarningsTest, ValuesInTheUsersUnits) {
    // The values are 25.3 * 145.038 = 3669.46 psi and 37.5 * 1.8 + 32 = 99.50 ℉, always with two
    // decimals. For this user, whose settings convert both units, the text that holds a pressure
    // and a temperature together comes back unchanged.
    EXPECT_EQ(Warnings("get_tool_warning", "both", "W1"), json::parse(R"j({"data":[
        {"time":"03-07-2024 09:05:01","err_level":"1","context":"压力 T=3669.46(psi)"},
        {"time":"03-06-2024 08:00:00","err_level":"2","context":"温度 T=99.50(℉)"},
        {"time":"03-05-2024 08:00:00","err_level":"2","context":"压力 P=10(MPa) T=50(℃)"}]})j"));
    // With only the pressure converted, the mixed text does change: 10 * 145.038 = 1450.38 psi,
    // and its temperature stays as stored.
    const json psi = Warnings("get_tool_warning", "psi", "W1")["data"];
    ASSERT_EQ(psi.size(), 3u);
    EXPECT_EQ(psi[1]["context"], "温度 T=37.5(℃)");
    EXPECT_EQ(psi[2]["context"], "压力 P=1450.38(psi) T=50(℃)");
}

TEST_F(ToolWarningsTest, EnglishRouteReadsTheEnglishTexts) {
    // The numbers are the same as on the other route; only the text column and the names in the
    // log differ. The row with the NULL level is again skipped and logged once.
    const json data = Warnings("get_tool_warning_en", "psi", "W1")["data"];
    ASSERT_EQ(data.size(), 3u);
    EXPECT_EQ(data[0]["context"], "EN T=3669.46(psi)");
    EXPECT_EQ(data[2]["context"], "EN P=1450.38(psi) T=50(℃)");
    EXPECT_EQ(Occurrences(srv_.Lines(), "get_tool_warning_info_en scan upload err:"), 1u);
    EXPECT_NE(srv_.Lines().find("get_tool_warning_en recv req end"), std::string::npos);
}

TEST_F(ToolWarningsTest, NoWarningsIsAnEmptyList) {
    // Raw bodies are compared to pin down the empty list, which must be [] and not null. A query
    // that fails, as after the drop below, gives the same body.
    EXPECT_EQ(srv_.CallRaw("get_tool_warning", R"({"opuser":"x","wellname":"W9"})").body, R"({"data":[]})");
    srv_.Exec("DROP TABLE analysis_tool_warning;");
    EXPECT_EQ(srv_.CallRaw("get_tool_warning_en", R"({"opuser":"x","wellname":"W1"})").body, R"({"data":[]})");
}

TEST(ToolLcmFromWell, EachInstrumentOnceNewestFirst) {
    RouteServer srv;
    srv.clock().Set(LocalTime(2024, 3, 7, 9, 5, 1));
    // Each row tests one rule. S1/I1 served the well twice but must be gathered once, and S2/I2
    // counts although its if_available is 1. S3/I3 has no repairs, and the run with a NULL series
    // must not bring in the record of S1/I4. S9/I9 served another well.
    srv.Exec(
        "INSERT INTO analysis_result_mss (wellname, series, instrument_id, if_available) VALUES "
        "('W1', 'S1', 'I1', 0), ('W1', 'S2', 'I2', 1), ('W1', 'S1', 'I1', 0), ('W1', 'S3', 'I3', 0), "
        "('W1', NULL, 'I4', 0), ('W2', 'S9', 'I9', 0);"
        "INSERT INTO life_cycle_manager (sid, iid, repair_cnt, repair_level, repair_context, [time], [user]) VALUES "
        "('S1', 'I1', 1, 2, 'old', '2024-03-01 10:00:00', 'Wang'), "
        "('S1', 'I1', 3, 4, 'new', '2024-03-07 08:05:01', 'Li'), "
        "('S1', 'I1', 5, 5, 'bad', '2024-03-02 10:00:00', NULL), "
        "('S2', 'I2', 6, 7, 'two', '2024-03-03 10:00:00', 'Zhao'), "
        "('S9', 'I9', 8, 8, 'elsewhere', '2024-03-03 10:00:00', 'Zhao'), "
        "('S1', 'I4', 9, 9, 'no series', '2024-03-03 10:00:00', 'Zhao');");
    const auto records = instruments::GetToolLcmFromWell(app::InstrumentsDeps(srv.services()), "nobody", "W1");
    std::vector<std::string> notes;
    for (const auto& r : records) notes.push_back(r.note);
    // Instruments come in the database's order; each one's records newest first.
    const std::vector<std::string> s1_first{"new", "old", "two"};
    const std::vector<std::string> s2_first{"two", "new", "old"};
    EXPECT_TRUE(notes == s1_first || notes == s2_first) << ::testing::PrintToString(notes);
    // The ID and the pair are left empty in these records, so a caller cannot tell from a record
    // which instrument it belongs to.
    for (const auto& r : records) {
        EXPECT_EQ(r.id, "");
        EXPECT_EQ(r.series, "");
        EXPECT_EQ(r.instrument_id, "");
        if (r.note == "new") {
            EXPECT_EQ(r.repair_cnt, "3");
            EXPECT_EQ(r.repair_level, "4");
            EXPECT_EQ(r.applicanter, "Li");
            EXPECT_EQ(r.time, "2024-03-07 08:05:01");
            EXPECT_TRUE(r.if_show_op);  // an hour before now
        } else {
            // The other two records are from 1 and 3 March, days beyond the 12-hour limit.
            EXPECT_FALSE(r.if_show_op) << r.note;
        }
    }
    // The data holds two NULLs, a series and a [user], but exactly one unreadable row is expected
    // in the log.
    EXPECT_EQ(Occurrences(srv.Lines(), "get_tool_lcm_from_well scan Error "), 1u);
    EXPECT_TRUE(instruments::GetToolLcmFromWell(app::InstrumentsDeps(srv.services()), "nobody", "W-none").empty());
}

TEST(ToolLcmFromWell, InstrumentsInTheirOrderOrNoneWhenUnreadable) {
    RouteServer srv;
    srv.Exec(
        "INSERT INTO analysis_result_mss (wellname, series, instrument_id, if_available) VALUES "
        "('W1', 'S2', 'I1', 0), ('W1', 'S10', 'I2', 0), ('W1', 'S10', 'I1', 0);"
        "INSERT INTO life_cycle_manager (sid, iid, repair_cnt, repair_level, repair_context, [time], [user]) VALUES "
        "('S2', 'I1', 1, 1, 's2', '2024-03-01 10:00:00', 'Wang'), "
        "('S10', 'I2', 1, 1, 's10-i2', '2024-03-01 10:00:00', 'Wang'), "
        "('S10', 'I1', 1, 1, 's10-i1 first', '2024-03-01 10:00:00', 'Wang'), "
        "('S10', 'I1', 1, 1, 's10-i1 second', '2024-03-01 10:00:00', 'Wang');");
    // Series, then instrument id, as texts; records of the same time, the later stored first.
    std::vector<std::string> notes;
    for (const auto& r : instruments::GetToolLcmFromWell(app::InstrumentsDeps(srv.services()), "nobody", "W1"))
        notes.push_back(r.note);
    // As text "S10" comes before "S2", because "1" sorts before "2"; by number it would be the
    // reverse. S2 was also stored first, so the order of storing would not pass either.
    EXPECT_EQ(notes, (std::vector<std::string>{"s10-i1 second", "s10-i1 first", "s10-i2", "s2"}));

    srv.Exec("DROP TABLE life_cycle_manager;");
    EXPECT_TRUE(instruments::GetToolLcmFromWell(app::InstrumentsDeps(srv.services()), "nobody", "W1").empty());
    // Without the repair register the result is empty and nothing is logged under this name, so
    // the failure shows only as a missing list.
    EXPECT_EQ(Occurrences(srv.Lines(), "get_tool_lcm_from_well"), 0u);
}

}  // namespace
}  // namespace vesk::test
