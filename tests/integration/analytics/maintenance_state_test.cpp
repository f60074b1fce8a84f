// getMss(_en), getMssCsv(_en), get_tool_WarningCsv, getSeriesWarningCsv(_en) over loopback HTTP.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "base/clock.hpp"
#include "integration/analytics/analytics_fixture.hpp"
#include "support/fake_clock.hpp"
#include "support/xlsx_reader.hpp"

namespace vesk::test {
namespace {

using nlohmann::json;
using XlsxRowTexts = std::vector<std::string>;

// Runs the server at a set time, so that the ages of stored rows are exact to the second and the
// limits can be tested on both sides.
class MaintenanceState : public AnalyticsTest {
  protected:
    MaintenanceState() { srv_.clock().Set(now_); }
    /// The stored form of a time `hours` before now.
    std::string Ago(std::chrono::seconds d) const { return base::FormatLocalDateTime(now_ - d); }
    // The values go into the SQL text as they are. `extra` holds the last six columns with their
    // own quotes, so that a caller can pass NULL or an unquoted number: total time, state, repair
    // count, if_available, service type and account.
    void AddRow(const std::string& well, const std::string& series, const std::string& id, const std::string& saved,
                const std::string& work, const std::string& ver, const std::string& last_ver,
                const std::string& extra = "'3000', '在线', '1', 0, 1, 'c1'") {
        srv_.Exec(
            "INSERT INTO analysis_result_mss (wellname, series, instrument_id, saveTime, workTime, ver, lastVer, "
            "totalWorkTime, state, repairCnt, if_available, service_type, ClOUDACCOUNT) VALUES ('" +
            well + "', '" + series + "', '" + id + "', '" + saved + "', '" + work + "', '" + ver + "', '" + last_ver +
            "', " + extra + ");");
    }
    // Returns the cell texts by row, index 0 being row 1 of the sheet. The workbook stays in
    // book_, so that a test can look at the styles after the call.
    std::vector<XlsxRowTexts> Sheet(const std::string& route, const json& body) {
        const json resp = Call(route, body);
        const std::string id = resp.value("fileId", "");
        EXPECT_TRUE(id.ends_with(".xlsx")) << resp.dump();
        book_ = ReadXlsx(srv_.server().download_folder() / id);
        std::vector<XlsxRowTexts> rows;
        for (const auto& r : book_.rows) {
            if (r.empty()) continue;
            // Rows without cells are not stored: place each row by its cells' row number.
            const std::size_t number = std::stoul(r[0].ref.substr(r[0].ref.find_first_of("0123456789")));
            // Fills gaps with empty rows: when the cell after row 1 is "A4", the list grows to
            // four and indexes 1 and 2 stay empty. The maximum keeps it from shrinking.
            rows.resize(std::max(rows.size(), number));
            for (const auto& c : r) rows[number - 1].push_back(c.text);
        }
        return rows;
    }

    const base::SysTime now_ = LocalTime(2024, 6, 1, 12);
    XlsxBook book_;
};

// Row i is saved i hours before now and the newest comes first, so W1 leads page 1 and page 3 of
// ten holds W21 to W25.
TEST_F(MaintenanceState, PagesCountAndSkipUnreadableRows) {
    for (int i = 1; i <= 25; ++i) {
        AddRow("W" + std::to_string(i), "S", "i", Ago(std::chrono::hours(i)), "1", "", "",
               i == 3 ? "'3000', NULL, '1', 0, 1, 'c1'" : "'3000', '在线', '1', 0, 1, 'c1'");
    }
    // Its if_available of 1 keeps this row out of both the pages and the total, although it is as
    // new as W1.
    AddRow("hidden", "S", "i", Ago(std::chrono::hours(1)), "1", "", "", "'1', '', '1', 1, 1, 'c1'");
    const json p3 = Call("getMss", {{"index", 3}, {"count", 10}});
    ASSERT_EQ(p3["data"].size(), 5u) << p3.dump();
    EXPECT_EQ(p3["data"][0]["wellname"], "W21");
    EXPECT_EQ(p3["data"][4]["wellname"], "W25");
    EXPECT_EQ(p3["total"], 25);
    const json p1 = Call("getMss", {{"index", 1}, {"count", 10}});
    ASSERT_EQ(p1["data"].size(), 9u);  // W3's NULL state: missing, still counted
    EXPECT_EQ(p1["total"], 25);
    EXPECT_EQ(p1["data"][0]["useTime"], "");
    // A page past the end and page 0 both answer null data with the full total, and neither counts
    // as a query error.
    EXPECT_EQ(Raw("getMss", {{"index", 4}, {"count", 10}}), R"({"data":null,"total":25})");
    EXPECT_EQ(Raw("getMss_en", {{"index", 0}, {"count", 10}}), R"({"data":null,"total":25})");
    EXPECT_EQ(LogText().find("db query err"), std::string::npos);

    srv_.Exec("DROP TABLE analysis_result_mss;");
    EXPECT_EQ(Raw("getMss", {{"index", 1}, {"count", 10}}), R"({"data":null,"total":0})");
    EXPECT_NE(LogText().find("err:"), std::string::npos);
    const std::string console = Console();
    int ends = 0;
    for (auto at = console.find("getMss recv req end"); at != std::string::npos;
         at = console.find("getMss recv req end", at + 1)) {
        ++ends;
    }
    // Pages 3, 1 and 4 of getMss. The getMss_en call writes a different name and is not matched.
    EXPECT_EQ(ends, 3);  // not for the failed count
}

// Code 1 stands for a work time above 1000 and code 2 for firmware behind the latest, both only
// for rows saved less than 720 hours ago.
TEST_F(MaintenanceState, WarningCodes) {
    using std::chrono::hours;
    struct Case {
        std::chrono::seconds age;
        std::string work, ver, last_ver, code;
    };
    // The limits are strict: 719 hours still warns and 720 does not, and a time of exactly 1000
    // falls through to the version check. "1500.5" does so too, as it is not taken as a whole
    // number. Versions with letters give no code, and "1.0" is behind "1.0.1".
    const Case cases[] = {
        {hours(719), "1001", "", "", "1"},    {hours(719), "1000", "1.0", "1.1", "2"},
        {hours(720), "1001", "", "", ""},     {hours(-1), "1001", "", "", "1"},
        {hours(1), "+1001", "", "", "1"},     {hours(1), "1500.5", "1.0", "1.1", "2"},
        {hours(1), "0", "2.0a", "3.0", ""},   {hours(1), "0", "1.0", "3.0B", ""},
        {hours(1), "0", "V1.2", "V1.10", ""}, {hours(1), "0", "1.0", "1.0.1", "2"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // Each case has its own series, so the filter finds just its row although earlier ones
        // stay in the table.
        AddRow("w", "s" + std::to_string(i), "i", Ago(c.age), c.work, c.ver, c.last_ver);
        const json resp = Call("getMss", {{"index", 1}, {"count", 1}, {"series", "s" + std::to_string(i)}});
        ASSERT_EQ(resp["data"].size(), 1u) << i;
        EXPECT_EQ(resp["data"][0]["warn_type"], c.code) << i;
    }
}

// Two rows differ in state, service type and account, so that each filter can be seen to keep or
// drop one of them.
TEST_F(MaintenanceState, FilterStateAndRestrictedUser) {
    AddRow("xab12", "S1", "i1", Ago(std::chrono::hours(1)), "1", "", "", "'3000', '在线', '1', 0, 1, 'c1'");
    AddRow("yab12", "S2", "i2", Ago(std::chrono::hours(2)), "1", "", "", "'3000', '', '1', 0, 0, '320009'");
    // The pattern finds xab12 and yab12, so the filter matches inside a name and the underscore
    // stands for one character.
    const json en = Call("getMss_en", {{"index", 1}, {"count", 10}, {"wellname", "a_1"}});
    ASSERT_EQ(en["data"].size(), 2u);
    EXPECT_EQ(en["data"][0]["state"], "online");
    // An empty stored state is answered as offline.
    EXPECT_EQ(en["data"][1]["state"], "offline");
    EXPECT_EQ(Call("getMss", {{"index", 1}, {"count", 10}})["data"][0]["state"], "在线");
    EXPECT_EQ(Call("getMss", {{"index", 1}, {"count", 10}, {"checked", true}})["total"], 1);
    // This user gets just the row stored with 320009 as its account, and the export below keeps to
    // the same limit.
    const json restricted = Call("getMss", {{"index", 1}, {"count", 10}, {"opuser", "320009"}});
    EXPECT_EQ(restricted["total"], 1);
    EXPECT_EQ(restricted["data"][0]["wellname"], "yab12");
    const std::string csv = Export("getMssCsv_en", {{"opuser", "320009"}});
    EXPECT_EQ(csv.substr(0, kBom.size()), kBom);
    EXPECT_NE(csv.find("Well Name,Instrument Series No.,Instrument Serial No.,Saved Time,Total Working Time(h),"
                       "Current Working Time(h),Maintenance Times,Current firmware version,Latest firmware version\n"),
              std::string::npos);
    EXPECT_NE(csv.find("yab12,S2,i2,"), std::string::npos);
    EXPECT_EQ(csv.find("xab12"), std::string::npos);
    EXPECT_NE(
        Export("getMssCsv", {})
            .find("井名称,仪器系列号,仪器编码,保存时间,出厂总工时,当次总工时,故障次数,固件版本信息,最新固件版本信息\n"),
        std::string::npos);
}

// Six rows around the limits, of which two are exported: A, with exactly 3000 hours and no repair,
// and C, whose empty repair count does not keep it out.
TEST_F(MaintenanceState, OverdueExport) {
    using std::chrono::hours;
    const auto recent = Ago(hours(1));
    AddRow("w", "A", "1", recent, "0", "", "", "'3000', '', '0', 0, 1, 'c1'");
    // One hour short of the limit.
    AddRow("w", "B", "1", recent, "0", "", "", "'2999', '', '0', 0, 1, 'c1'");
    AddRow("w", "C", "1", recent, "0", "", "", "'3000', '', '', 0, 1, 'c1'");
    // Nearly 6000 hours, but three repairs already keep it out.
    AddRow("w", "D", "1", recent, "0", "", "", "'5999', '', '3', 0, 1, 'c1'");
    AddRow("w", "E", "1", recent, "0", "", "", "'', '', '0', 0, 1, 'c1'");
    // One second older than 2160 hours, so it is left out in spite of its 9000 hours.
    AddRow("w", "F", "1", Ago(hours(2160) + std::chrono::seconds(1)), "0", "", "", "'9000', '', '0', 0, 1, 'c1'");
    const std::string csv = Export("get_tool_WarningCsv", {});
    // A and C were saved at one time: the one stored last comes first.
    EXPECT_EQ(csv, kBom + "仪器系列号,仪器编码,出厂总工时,维保次数\nC,1,3000,\nA,1,3000,0\n");

    srv_.Exec("DROP TABLE analysis_result_mss;");
    // A failed query still delivers the header, whereas the missing folder further down leaves the
    // body empty.
    EXPECT_EQ(Export("get_tool_WarningCsv", {}), kBom + "仪器系列号,仪器编码,出厂总工时,维保次数\n");
    EXPECT_NE(LogText().find("get_tool_WarningCsv db query err:"), std::string::npos);

    std::filesystem::remove_all(srv_.server().download_folder());
    const auto reply = srv_.CallRaw("get_tool_WarningCsv", "{}");
    EXPECT_EQ(reply.body, "");
}

// The sheet holds two tables, maintenance warnings and then outdated firmware, with two empty rows
// between them. The test goes from no rows to filled tables and then drops the source tables one
// by one.
TEST_F(MaintenanceState, SeriesWarningWorkbook) {
    // A user who may see no row: the headers alone, two empty rows between them.
    const auto empty = Sheet("getSeriesWarningCsv", {{"opuser", "320009"}});
    // Two header rows and the two empty ones.
    ASSERT_EQ(empty.size(), 4u);
    EXPECT_EQ(empty[0], (XlsxRowTexts{"井名称", "仪器系列号", "仪器编码", "工作时间", "仪器名称", "维保等级",
                                      "预警时间", "特殊条件预警"}));
    EXPECT_TRUE(empty[1].empty());
    EXPECT_TRUE(empty[2].empty());
    EXPECT_EQ(empty[3], (XlsxRowTexts{"井名称", "仪器系列号", "仪器编码", "固件当前版本", "固件最新版本"}));
    EXPECT_EQ(book_.styles.at(book_.rows[0][0].style).font_name, "宋体");
    EXPECT_EQ(book_.styles.at(book_.rows[0][0].style).horizontal, "right");
    EXPECT_EQ(book_.styles.at(book_.rows[0][0].style).vertical, "center");

    // S1 has a known grade and device. S2 has grade 5 and a device name with a trailing blank,
    // neither of which finds a match. The NULL grade of S3 cannot be scanned, so that row is
    // logged and left out.
    srv_.Exec(
        "INSERT INTO analysis_result_warning (wellname, series, instrument_id, grade, type, warning_time, special, "
        "is_invalid, dev_name, default_warning_time, ver, lst_ver) VALUES "
        "('w1', 'S1', 'i1', 3, 0, 0, '高温', 0, '近钻头发射短节', 500, '', ''), "
        "('w1', 'S2', 'i2', 5, 0, 10, 'x', 0, '近钻头发射短节 ', 600, '', ''), "
        "('w1', 'S3', 'i3', NULL, 0, 10, 'x', 0, '探管', 600, '', '');");
    using std::chrono::hours;
    // The three AB/1 rows are one instrument, and just the newest is listed. A/B1 would read the
    // same if series and number were joined, yet it must stay separate. C is older than 720 hours,
    // and D is already ahead of the latest version.
    AddRow("new", "AB", "1", Ago(hours(1)), "0", "1.0", "2.0");
    AddRow("old", "AB", "1", Ago(hours(2)), "0", "1.0", "2.0");
    AddRow("old", "AB", "1", Ago(hours(3)), "0", "1.0", "2.0");
    AddRow("w", "A", "B1", Ago(hours(4)), "0", "1.0", "2.0");
    AddRow("w", "C", "1", Ago(hours(721)), "0", "1.0", "2.0");
    AddRow("w", "D", "1", Ago(hours(1)), "0", "2.0", "1.0");

    const auto zh = Sheet("getSeriesWarningCsv", json::object());
    // One header, S1 and S2, two empty rows, the second header and two firmware rows make eight.
    ASSERT_EQ(zh.size(), 8u);
    EXPECT_EQ(zh[1], (XlsxRowTexts{"w1", "S1", "i1", "0", "近钻头发射短节", "三级维保", "500", "高温"}));
    EXPECT_EQ(zh[2][5], "");
    EXPECT_EQ(zh[6], (XlsxRowTexts{"new", "AB", "1", "1.0", "2.0"}));
    EXPECT_EQ(zh[7], (XlsxRowTexts{"w", "A", "B1", "1.0", "2.0"}));
    EXPECT_NE(LogText().find("getSeriesWarningCsv scan err:"), std::string::npos);

    const auto en = Sheet("getSeriesWarningCsv_en", json::object());
    ASSERT_EQ(en.size(), 8u);
    // The device and the grade are translated, but the special condition has no English text here
    // and comes out empty.
    EXPECT_EQ(en[1],
              (XlsxRowTexts{"w1", "S1", "i1", "0", "Transmiter of Near-bit", "three-level maintenance", "500", ""}));
    // The trailing blank in the device name of S2 prevents a translation, so the cell is empty.
    EXPECT_EQ(en[2][4], "");
    EXPECT_EQ(en[5][4], "Latest Version Number");

    srv_.Exec("DROP TABLE analysis_result_mss;");
    // The header with S1 and S2: when the firmware query fails, its header and the empty rows are
    // left out too.
    EXPECT_EQ(Sheet("getSeriesWarningCsv", json::object()).size(), 3u);  // the warning table alone

    srv_.Exec("DROP TABLE analysis_result_warning;");
    // Without the warning table there is no workbook at all, and the body is empty.
    const auto reply = srv_.CallRaw("getSeriesWarningCsv", "{}");
    EXPECT_EQ(reply.body, "");
    EXPECT_NE(LogText().find("getSeriesWarningCsv query err:"), std::string::npos);
}

}  // namespace
}  // namespace vesk::test
