// The daily measurement lines and the report's daily lists over SQLite well databases.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "construction/daily.hpp"
#include "integration/construction/cmr_fixture.hpp"
#include "shared/services.hpp"

namespace vesk::test {
namespace {

using nlohmann::json;

// Stores one depth reading. The values go into the SQL unquoted, so callers add the quotes to a
// text temperature themselves and can pass NULL. The row also holds fixed drilling values, so it
// counts as a drilling reading as well.
std::string Depth(const std::string& time, const std::string& md, const std::string& tvd, const std::string& inc,
                  const std::string& temp) {
    return "INSERT INTO ENGINEERSERVICES ([6752],[6775],[6776],[6778],[6779],[6777],[6780],[6781],[6782]) VALUES ('" +
           time + "'," + md + "," + tvd + "," + inc + "," + temp + ",0.3,50,120,'200');\n";
}

// The counterpart of Depth: the drilling values vary and the depth values are fixed, so a row
// stored this way can add a depth line too.
std::string Drill(const std::string& time, const std::string& vib, const std::string& wob, const std::string& rop,
                  const std::string& len) {
    return "INSERT INTO ENGINEERSERVICES ([6752],[6775],[6776],[6778],[6779],[6777],[6780],[6781],[6782]) VALUES ('" +
           time + "',1000,990,5,'60'," + vib + "," + wob + "," + rop + "," + len + ");\n";
}

// The four values are density, viscosity, flow rate and sand content, in the order they appear in
// a line; the time is the last column.
std::string Mud(const std::string& time, const std::string& a, const std::string& b, const std::string& c,
                const std::string& d) {
    return "INSERT INTO EQUIPMENTRECORDS ([5209],[5210],[5211],[5212],[5219]) VALUES (" + a + "," + b + "," + c + "," +
           d + ",'" + time + "');\n";
}

/// The (time, context) pairs of an answer.
std::vector<std::pair<std::string, std::string>> Lines(const std::string& body) {
    // Null data becomes an empty list here, so tests that care about null compare the raw body
    // instead. The total is expected to be 0 even when there are lines.
    std::vector<std::pair<std::string, std::string>> out;
    const auto answer = json::parse(body);
    EXPECT_EQ(answer["total"], 0);
    if (answer["data"].is_null()) return out;
    for (const auto& line : answer["data"]) out.emplace_back(line["time"], line["context"]);
    return out;
}

class DailyLines : public CmrTest {};

// Two engineering rows give a depth and a drilling line each and the mud row gives one, five lines
// in all, merged by time across both tables.
TEST_F(DailyLines, LinesInBothLanguagesNewestFirst) {
    AddWell("W", "Wdb",
            Depth("2024-03-07 09:05:01", "1500", "1490.5", "12.25", "'85.5'") +
                Mud("2024-03-07 12:00:00", "1.25", "45", "30.5", "0.3") +
                Drill("2024-03-08 10:00:00", "0.5", "80", "95", "'310.5'"));
    // Lines of one second are written here in byte order, because the answer's are sorted that way
    // before the comparison.
    const std::vector<std::pair<std::string, std::string>> zh = {
        {"2024-03-08 10:00:00", "2024-03-08 10:00:00 当前测深: 1000m 当前垂深: 990m 当前井斜: 5° 当前循环温度: 60℃"},
        {"2024-03-08 10:00:00", "2024-03-08 10:00:00 振动值: 0.5g 钻压值: 80kN 钻速值: 95r/min 水平段长度: 310.5m"},
        {"2024-03-07 12:00:00",
         "2024-03-07 12:00:00 泥浆密度: 1.25g/cm^3 泥浆粘度: 45.00s 排量: 30.50L/s 泥浆含沙量: 0.30%"},
        {"2024-03-07 09:05:01",
         "2024-03-07 09:05:01 当前测深: 1500m 当前垂深: 1490.5m 当前井斜: 12.25° 当前循环温度: 85.5℃"},
        {"2024-03-07 09:05:01", "2024-03-07 09:05:01 振动值: 0.3g 钻压值: 50kN 钻速值: 120r/min 水平段长度: 200m"},
    };
    auto got = Lines(Post("get_cmr_record", R"({"opuser":"nobody","wellname":"W"})"));
    // Lines of the same second come in no fixed order.
    ASSERT_EQ(got.size(), zh.size());
    // Sorts just the two pairs that share a second, at 0 and 1 and at 3 and 4. Sorting everything
    // would hide a wrong order between different times.
    std::sort(got.begin(), got.begin() + 2);
    std::sort(got.begin() + 3, got.end());
    EXPECT_EQ(got, zh);

    // This user has Fahrenheit and the day/month name/year form; the other units stay as they are.
    Settings("u", "2", "3", true);
    // 60 degrees become 60 * 1.8 + 32 = 140.00 and 85.5 become 185.90. A converted temperature has
    // two decimals, while the Celsius lines above repeat the stored text.
    const std::vector<std::pair<std::string, std::string>> en = {
        {"08/Mar/2024 10:00:00",
         "08/Mar/2024 10:00:00 Current measured depth: 1000m Current TVD: 990m Current INC: 5° Current circulation "
         "temperature: 140.00℉"},
        {"08/Mar/2024 10:00:00",
         "08/Mar/2024 10:00:00 Vibration: 0.5g WOB: 80kN ROP: 95r/min Length of horizontal section: 310.5m"},
        {"07/Mar/2024 12:00:00",
         "07/Mar/2024 12:00:00 Mud density: 1.25g/cm^3 Mud viscosity: 45.00s Flow rate: 30.50L/s Sand content: 0.30%"},
        {"07/Mar/2024 09:05:01",
         "07/Mar/2024 09:05:01 Current measured depth: 1500m Current TVD: 1490.5m Current INC: 12.25° Current "
         "circulation temperature: 185.90℉"},
        {"07/Mar/2024 09:05:01",
         "07/Mar/2024 09:05:01 Vibration: 0.3g WOB: 50kN ROP: 120r/min Length of horizontal section: 200m"},
    };
    got = Lines(Post("get_cmr_record_en", R"({"opuser":"u","wellname":"W"})"));
    ASSERT_EQ(got.size(), en.size());
    std::sort(got.begin(), got.begin() + 2);
    std::sort(got.begin() + 3, got.end());
    EXPECT_EQ(got, en);
    const auto log = LogText();
    EXPECT_NE(log.find("get_cmr_record_en recv req begin"), std::string::npos);
    EXPECT_NE(log.find("get_cmr_record recv req end, use time: "), std::string::npos);
}

TEST_F(DailyLines, ChangeFiltersLowFilterAndValueTexts) {
    // Mud row 1 is missing from the answer because all its values are tiny or negative, while the
    // 0.002 of row 2 is enough to keep it. Row 3 repeats row 2 and is dropped, and row 5 is kept
    // because row 4 lies between them. Rows 6 and 7 differ from their predecessors by a few
    // thousandths and are kept although all print 1.00: the filter compares the stored values, not
    // the printed ones.
    AddWell(
        "W", "Wdb",
        // depth values A, A, B, A: the second A is dropped; the drilling values never change
        Depth("2024-03-01 00:00:01", "1", "2", "3", "'4'") + Depth("2024-03-01 00:00:02", "1", "2", "3", "'4'") +
            Depth("2024-03-01 00:00:03", "9", "2", "3", "'4'") + Depth("2024-03-01 00:00:04", "1", "2", "3", "'4'") +
            Depth("2024-03-01 00:00:05", "0.00001", "1500000", "3", "' 4 '") +
            Mud("2024-03-02 00:00:01", "0.0005", "0", "-2", "0.0009") +
            Mud("2024-03-02 00:00:02", "0.0005", "0", "0", "0.002") +
            Mud("2024-03-02 00:00:03", "0.0005", "0", "0", "0.002") + Mud("2024-03-02 00:00:04", "1", "1", "1", "1") +
            Mud("2024-03-02 00:00:05", "0.0005", "0", "0", "0.002") +
            Mud("2024-03-02 00:00:06", "1.001", "1", "1", "1") + Mud("2024-03-02 00:00:07", "1.004", "1", "1", "1") +
            // beyond the 32-bit range: the row cannot be read (SQL Server's REAL cannot even store it)
            (test::OnTds() ? "" : Mud("2024-03-02 00:00:08", "1e39", "1", "1", "1")));
    std::vector<std::string> got;
    for (const auto& [time, context] : Lines(Post("get_cmr_record", R"({"wellname":"W"})"))) got.push_back(context);
    // Depth numbers print in their shortest form, so 0.00001 becomes 1e-05 and 1500000 becomes
    // 1.5e+06. Mud values have two decimals, and the text temperature keeps its blanks.
    const std::vector<std::string> expected = {
        "2024-03-02 00:00:07 泥浆密度: 1.00g/cm^3 泥浆粘度: 1.00s 排量: 1.00L/s 泥浆含沙量: 1.00%",
        "2024-03-02 00:00:06 泥浆密度: 1.00g/cm^3 泥浆粘度: 1.00s 排量: 1.00L/s 泥浆含沙量: 1.00%",
        "2024-03-02 00:00:05 泥浆密度: 0.00g/cm^3 泥浆粘度: 0.00s 排量: 0.00L/s 泥浆含沙量: 0.00%",
        "2024-03-02 00:00:04 泥浆密度: 1.00g/cm^3 泥浆粘度: 1.00s 排量: 1.00L/s 泥浆含沙量: 1.00%",
        "2024-03-02 00:00:02 泥浆密度: 0.00g/cm^3 泥浆粘度: 0.00s 排量: 0.00L/s 泥浆含沙量: 0.00%",
        "2024-03-01 00:00:05 当前测深: 1e-05m 当前垂深: 1.5e+06m 当前井斜: 3° 当前循环温度:  4 ℃",
        "2024-03-01 00:00:04 当前测深: 1m 当前垂深: 2m 当前井斜: 3° 当前循环温度: 4℃",
        "2024-03-01 00:00:03 当前测深: 9m 当前垂深: 2m 当前井斜: 3° 当前循环温度: 4℃",
        "2024-03-01 00:00:01 当前测深: 1m 当前垂深: 2m 当前井斜: 3° 当前循环温度: 4℃",
        "2024-03-01 00:00:01 振动值: 0.3g 钻压值: 50kN 钻速值: 120r/min 水平段长度: 200m",
    };
    // The last two share their time: compare them as a set.
    ASSERT_EQ(got.size(), expected.size());
    std::sort(got.end() - 2, got.end());
    auto sorted_expected = expected;
    std::sort(sorted_expected.end() - 2, sorted_expected.end());
    EXPECT_EQ(got, sorted_expected);
    // On SQL Server the unreadable row was never stored, so there is no failure to log.
    if (!test::OnTds()) {
        EXPECT_NE(LogText().find("get_cmr Query Error "), std::string::npos);
    }
}

// A failed statement keeps the lines read before it but skips the final sort by time, which is why
// the order below differs from that of the other tests.
TEST_F(DailyLines, FailedStatementsCutTheAnswerShort) {
    // No mud table: the depth lines, then the drilling lines, each oldest first.
    AddWell("W", "Wdb",
            Depth("2024-03-01 00:00:01", "1", "2", "3", "'4'") + Depth("2024-03-01 00:00:02", "5", "2", "3", "'4'") +
                "DROP TABLE EQUIPMENTRECORDS;");
    std::vector<std::string> got;
    for (const auto& [time, context] : Lines(Post("get_cmr_record_en", R"({"wellname":"W"})"))) {
        // The first 40 bytes hold the time and the start of the first label, enough to tell the
        // kind of a line. English text is used, so the cut cannot split a character.
        got.push_back(context.substr(0, 40));
    }
    // The second row adds no drilling line, as its drilling values equal those of the first.
    EXPECT_EQ(got, (std::vector<std::string>{"2024-03-01 00:00:01 Current measured dep",
                                             "2024-03-01 00:00:02 Current measured dep",
                                             "2024-03-01 00:00:01 Vibration: 0.3g WOB:"}));
    // The English route logs a failed query under this shared name.
    EXPECT_NE(LogText().find("get_cmr_record_data Query Error "), std::string::npos);

    // The report's lists: each sorted newest first, the mud list empty, its own log text.
    const auto lists = construction::GetCmrRecordDataEx(server_->services().main, server_->services().wells,
                                                        server_->services().log, "W");
    // The same broken database read for the report: the lists are sorted even though the last
    // query failed.
    ASSERT_EQ(lists.data1.size(), 2u);
    EXPECT_EQ(lists.data1[0].time, "2024-03-01 00:00:02");
    EXPECT_EQ(lists.data1[0].v1, "5");
    // One reading remains after the change filter, as in the lines above.
    EXPECT_EQ(lists.data2.size(), 1u);
    EXPECT_TRUE(lists.data3.empty());

    // A NULL in a depth row: the row is missing and logged.
    AddWell("N", "Ndb", Depth("2024-03-01 00:00:01", "NULL", "2", "3", "'4'"));
    // The line that remains is the drilling one: the same row is read separately for its drilling
    // values, and none of those is NULL.
    EXPECT_EQ(Lines(Post("get_cmr_record", R"({"wellname":"N"})")).size(), 1u);
    EXPECT_NE(LogText().find("get_cmr Query Error "), std::string::npos);
}

// Three ways to have no lines give the same answer: an unregistered well, a registered one whose
// file is absent, and one whose tables are empty.
TEST_F(DailyLines, UnknownWellAndMissingDatabaseAnswerNothing) {
    EXPECT_EQ(Post("get_cmr_record", R"({"wellname":"nowhere"})"), R"({"data":null,"total":0})");
    // Registered by hand, since AddWell would also create the file.
    ExecSqlite(main_, "INSERT INTO WellInformation (WELLNameSource, WELLName) VALUES ('gone', 'GoneDb');");
    EXPECT_EQ(Post("get_cmr_record_en", R"({"wellname":"gone"})"), R"({"data":null,"total":0})");
    // SQLite creates a missing file when it is opened in its default mode, so a mere question
    // about a well could leave an empty database behind.
    EXPECT_FALSE(std::filesystem::exists(server_->db().dir() / "GoneDb.db"));
    // Without rows the tables exist and the queries succeed, yet the data is null and not an empty
    // list.
    AddWell("E", "Edb");
    EXPECT_EQ(Post("get_cmr_record", R"({"wellname":"E"})"), R"({"data":null,"total":0})");
}

}  // namespace
}  // namespace vesk::test
