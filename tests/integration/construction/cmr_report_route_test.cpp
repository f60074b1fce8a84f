// The construction management report routes over SQLite data.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "integration/construction/cmr_fixture.hpp"
#include "support/report_fixture.hpp"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

// Requests reports over the routes and then opens the files they leave in the download folder,
// using the file id from the answer as the file name.
class CmrReportRoute : public CmrTest {
  protected:
    // The server already exists here, as the base constructor makes it, so its folder can take the
    // font before the first request. Tests about a missing or different font change it afterwards.
    void SetUp() override { pdf::test::InstallSystemCjkFont(server_->folder()); }

    // The fileId of an answer.
    std::string FileId(const std::string& route, const std::string& body) {
        // Parsing runs without exceptions: a body that is not JSON becomes a discarded value and
        // the test fails on the id instead of being thrown out of.
        return pdf::test::ReportFileId(nlohmann::json::parse(Post(route, body), nullptr, false));
    }

    std::string PdfText(const std::string& file_id) { return pdf::test::PdfText(server_->download_folder() / file_id); }

    // Lists the fonts used in the file, which shows which font file a report was made with.
    std::string Fonts(const std::string& file_id) {
        return pdf::test::RunCommand("pdffonts '" + (server_->download_folder() / file_id).string() + "'");
    }

    int Pages(const std::string& file_id) { return pdf::test::PdfPages(server_->download_folder() / file_id); }
};

TEST_F(CmrReportRoute, ReportsOfBothLanguagesNameTheirFiles) {
    // These settings give Fahrenheit and times such as 07/Mar/2024.
    Settings("d", "2", "3", true);
    StoreJson("W-1", R"({"wellname":"stored","upload_user":"up1","well_captain":"Captain","Max_temp":36.125,)"
                     R"("t3":"2024-03-07 09:05:01","Device_data":[{"sid":"S1","iid":"I1"}]})");
    const std::string zh = FileId("get_cmr_pdf", R"({"opuser":"d","wellname":"W-1"})");
    ASSERT_THAT(zh, MatchesRegex("[0-9]+\\.pdf"));
    const std::string zh_text = PdfText(zh);
    // The number is built from the well name in the request, not from the name "stored" inside the
    // document.
    EXPECT_THAT(zh_text, HasSubstr("报告编号：W-1+A0001"));
    EXPECT_THAT(zh_text, HasSubstr("井队长：Captain"));
    // The stored 36.125 degrees Celsius are about 97.03 Fahrenheit, printed with two decimals
    // behind the converted t3.
    EXPECT_THAT(zh_text, HasSubstr("07/Mar/2024 09:05:01 最高温度：97.03℉"));
    EXPECT_THAT(zh_text, HasSubstr("上传账号：up1"));
    EXPECT_THAT(zh_text, HasSubstr("打印账号：d"));
    EXPECT_EQ(Pages(zh), 2);  // the instrument line pushes the closing line onto page 2
    EXPECT_THAT(zh_text, HasSubstr("1/2"));
    EXPECT_THAT(zh_text, HasSubstr("2/2"));

    const std::string en = FileId("get_cmr_pdf_en", R"({"opuser":"d","wellname":"W-1"})");
    ASSERT_THAT(en, MatchesRegex("[0-9]+\\.pdf"));
    // Both reports stay in the same folder, so the second must not take over the first one's name.
    EXPECT_NE(en, zh);
    const std::string en_text = PdfText(en);
    EXPECT_THAT(en_text, HasSubstr("Report NO.：W-1+A0001"));
    EXPECT_EQ(Pages(en), 2);
    EXPECT_THAT(en_text, HasSubstr("2/2"));

    // One total for each export, directly after one another: the well has no daily rows whose
    // times could be printed between them.
    EXPECT_THAT(server_->ConsoleText(), HasSubstr("施工管理报告总页码： 2\n施工管理报告总页码： 2\n"));
    const std::string log = LogText();
    // One text is taken from each route: the start of the Chinese request and the end of the
    // English one.
    EXPECT_THAT(log, HasSubstr("get_cmr_pdf recv req begin"));
    EXPECT_THAT(log, HasSubstr("get_cmr_pdf_en recv req end, use time: "));
}

TEST_F(CmrReportRoute, DailyTablesFromTheWellsDatabase) {
    Settings("d", "2", "3", true);
    // The first row feeds both the depth and the drilling table, the second the mud table. The
    // temperature is stored as text.
    AddWell("W-1", "W1db",
            "INSERT INTO ENGINEERSERVICES ([6752],[6775],[6776],[6778],[6779],[6777],[6780],[6781],[6782]) "
            "VALUES ('2024-03-07 09:05:01',1500,1490.5,12.25,'25.555',0.3,50,120,'200');\n"
            "INSERT INTO EQUIPMENTRECORDS ([5209],[5210],[5211],[5212],[5219]) "
            "VALUES (1.25,45,30.5,0.3,'2024-03-08 12:00:00');\n");
    const std::string zh = FileId("get_cmr_pdf", R"({"opuser":"d","wellname":"W-1"})");
    ASSERT_THAT(zh, MatchesRegex("[0-9]+\\.pdf"));
    const std::string text = PdfText(zh);
    EXPECT_THAT(text, HasSubstr("循环温度(℉)"));
    EXPECT_THAT(text, HasSubstr("07/Mar/2024 09:05:01"));
    // The temperature is rounded before it is converted: 25.555 becomes 25.56, and 25.56 * 1.8 +
    // 32 = 78.008 gives 78.01. Converting the stored value directly would give 77.999 and so
    // 78.00.
    EXPECT_THAT(text, HasSubstr("78.01"));
    EXPECT_THAT(text, HasSubstr("08/Mar/2024 12:00:00"));
    // The Chinese exporter echoes each depth row's stored time after the page total.
    EXPECT_THAT(server_->ConsoleText(), HasSubstr("施工管理报告总页码： 2\n2024-03-07 09:05:01\n"));
    // The total is taken from the file, so the check on the last page's number does not depend on
    // how the tables break.
    const int pages = Pages(zh);
    EXPECT_THAT(text, HasSubstr(std::to_string(pages) + "/" + std::to_string(pages)));
}

TEST_F(CmrReportRoute, ReadingsOfEqualTimeGiveTheRecordAndTheReportTheSameLines) {
    // At 09:00 a reading equal to the 08:00 one and another one, stored before it. Readings of one
    // time are taken by their values, so the equal one comes first and the change filter drops it.
    const auto depth = [](const char* time, const char* md) {
        // Only the time and the measured depth vary. The drilling values are the same in every
        // row, so the change filter leaves a single drilling reading, the oldest.
        return std::string(
                   "INSERT INTO ENGINEERSERVICES ([6752],[6775],[6776],[6778],[6779],[6777],[6780],[6781],"
                   "[6782]) VALUES ('") +
               time + "'," + md + ",1490.5,12.25,'85.5',0.3,50,120,'200');\n";
    };
    // Likewise only the density varies here.
    const auto mud = [](const char* time, const char* density) {
        return std::string("INSERT INTO EQUIPMENTRECORDS ([5209],[5210],[5211],[5212],[5219]) VALUES (") + density +
               ",45,30.5,0.3,'" + time + "');\n";
    };
    // The rows are stored out of order on purpose. Taken by time and then by value, the depths run
    // 1500, 1500, 1600: the second equals its predecessor and is dropped, the third is kept. In
    // stored order 09:00 would give 1600 and then 1500, two changes, and so one line more.
    AddWell("W-1", "W1db",
            depth("2024-03-09 09:00:00", "1600") + depth("2024-03-09 08:00:00", "1500") +
                depth("2024-03-09 09:00:00", "1500") + mud("2024-03-09 09:00:00", "1.3") +
                mud("2024-03-09 08:00:00", "1.25") + mud("2024-03-09 09:00:00", "1.25"));

    // No user is named, so times and temperatures come back in their stored form.
    const auto answer = nlohmann::json::parse(Post("get_cmr_record", R"({"wellname":"W-1"})"));
    std::vector<std::string> record;
    for (const auto& line : answer["data"]) record.push_back(line["context"]);
    // Lines of one time: depth, drilling, then mud.
    EXPECT_EQ(record, (std::vector<std::string>{
                          "2024-03-09 09:00:00 当前测深: 1600m 当前垂深: 1490.5m 当前井斜: 12.25° 当前循环温度: 85.5℃",
                          "2024-03-09 09:00:00 泥浆密度: 1.30g/cm^3 泥浆粘度: 45.00s 排量: 30.50L/s 泥浆含沙量: 0.30%",
                          "2024-03-09 08:00:00 当前测深: 1500m 当前垂深: 1490.5m 当前井斜: 12.25° 当前循环温度: 85.5℃",
                          "2024-03-09 08:00:00 振动值: 0.3g 钻压值: 50kN 钻速值: 120r/min 水平段长度: 200m",
                          "2024-03-09 08:00:00 泥浆密度: 1.25g/cm^3 泥浆粘度: 45.00s 排量: 30.50L/s 泥浆含沙量: 0.30%",
                      }));

    // The report's daily tables hold the same readings: two depth rows, one drilling row, two mud rows.
    const std::string text = PdfText(FileId("get_cmr_pdf", R"({"wellname":"W-1"})"));
    // The table rows are picked out of the page text by their date and brought to one blank
    // between cells, so the comparison does not depend on column widths.
    std::string rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("2024-03-09") == std::string::npos) continue;
        std::istringstream words(line);
        std::string joined;
        // Reading word by word swallows any run of blanks; the separator is left out before the
        // first word.
        for (std::string word; words >> word;) joined += (joined.empty() ? "" : " ") + word;
        rows += joined + "\n";
    }
    // Each table runs newest first on its own, so the order is by table and then by time, unlike
    // the record above, which merges all three kinds by time. The report also prints the
    // temperature with two decimals, 85.50, where the record shows 85.5.
    EXPECT_EQ(rows,
              "2024-03-09 09:00:00 1600 1490.5 12.25 85.50\n"
              "2024-03-09 08:00:00 1500 1490.5 12.25 85.50\n"
              "2024-03-09 08:00:00 0.3 50 120 200\n"
              "2024-03-09 09:00:00 1.30 45.00 30.50 0.30\n"
              "2024-03-09 08:00:00 1.25 45.00 30.50 0.30\n");
}

// Neither a document nor a registered database exists for this well. That is not a failure: the
// report is still written, with the requested name and the empty section headings.
TEST_F(CmrReportRoute, UnknownWellGivesAnEmptyReportUnderItsName) {
    const std::string id = FileId("get_cmr_pdf", R"({"opuser":"nobody","wellname":"X-9"})");
    ASSERT_THAT(id, MatchesRegex("[0-9]+\\.pdf"));
    const std::string text = PdfText(id);
    EXPECT_THAT(text, HasSubstr("报告编号：X-9+A0001"));
    EXPECT_THAT(text, HasSubstr("每日录入信息："));
    // Without an instrument line the closing line still fits on the first page.
    EXPECT_EQ(Pages(id), 1);
}

TEST_F(CmrReportRoute, FailuresAnswerAnEmptyFileId) {
    // Takes away the font that SetUp installed, so that both exporters fail before they can write
    // a file.
    fs::remove(server_->folder() / "simsun.ttf");
    EXPECT_EQ(FileId("get_cmr_pdf", R"({"wellname":"W-1"})"), "");
    EXPECT_EQ(FileId("get_cmr_pdf_en", R"({"wellname":"W-1"})"), "");
    // A failed export must leave no partial file behind.
    EXPECT_TRUE(fs::is_empty(server_->download_folder()));
    // The page total is not printed for a report that was not written.
    EXPECT_THAT(server_->ConsoleText(), ::testing::Not(HasSubstr("施工管理报告总页码")));

    // The font is put back so that the next failure can come only from the dropped table.
    pdf::test::InstallSystemCjkFont(server_->folder());
    ExecSqlite(main_, "DROP TABLE analysis_es;");
    EXPECT_EQ(FileId("get_cmr_pdf_en", R"({"wellname":"W-1"})"), "");
    EXPECT_TRUE(fs::is_empty(server_->download_folder()));
    // The failed request was the English one, yet the log names get_cmr_pdf: both languages log a
    // failed query under the same text.
    EXPECT_THAT(LogText(), HasSubstr("get_cmr_pdf Query Error "));
}

// Changes the font between requests on a running server; a font kept in memory from the first
// report would let the second request succeed.
TEST_F(CmrReportRoute, EachReportTakesTheFontFileAsItIsThen) {
    const std::string body = R"({"opuser":"d","wellname":"X-9"})";
    const std::string first = FileId("get_cmr_pdf", body);
    ASSERT_THAT(first, MatchesRegex("[0-9]+\\.pdf"));
    // Confirms the starting state, without which the last check of this test would prove nothing.
    EXPECT_THAT(Fonts(first), HasSubstr("UMingCN"));

    const fs::path font = server_->folder() / "simsun.ttf";
    fs::remove(font);
    EXPECT_EQ(FileId("get_cmr_pdf", body), "");
    // The log carries the full path and the system's reason, while the client sees just an empty
    // id.
    EXPECT_THAT(LogText(), HasSubstr("open " + font.string() + ": No such file or directory"));

    pdf::test::InstallTestFont(server_->folder());
    const std::string again = FileId("get_cmr_pdf_en", body);
    ASSERT_THAT(again, MatchesRegex("[0-9]+\\.pdf"));
    EXPECT_THAT(Fonts(again), ::testing::Not(HasSubstr("UMingCN")));  // the test font, which has no such name
}

}  // namespace
}  // namespace vesk::test
