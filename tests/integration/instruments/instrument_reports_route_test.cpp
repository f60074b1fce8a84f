// The equipment asset and instrument status report routes over SQLite data, read back with
// pdfinfo and pdftotext.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/fake_clock.hpp"
#include "support/report_fixture.hpp"
#include "support/report_fonts.hpp"
#include "support/route_server.hpp"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

// Each test runs a report route end to end: it stores rows for the well W1, calls the route, and
// reads the file named by the returned id from the server's download folder. The Chinese and
// English routes share this data, so their differences show in the PDF text and in what each one
// prints on the console. The constructor puts the font in the server's folder before the first
// call, and the last test removes it again to see the routes answer without a file.
class InstrumentReportRoute : public ::testing::Test {
  protected:
    InstrumentReportRoute() {
        pdf::test::InstallSystemCjkFont(srv_.server().folder());
        srv_.clock().Set(LocalTime(2024, 4, 1, 9, 0, 0));
        // The account is stored with a space on each side. The Chinese report is expected to show
        // a space before acc, the English closing line none.
        srv_.Exec(
            "INSERT INTO WellInformation (WELLNameSource, WELLName, ClOUDACCOUNT) VALUES ('W1', 'W1db', ' acc ');");
    }

    std::string FileId(const std::string& route) const {
        return pdf::test::ReportFileId(srv_.Call(route, {{"opuser", "u1"}, {"wellname", "W1"}}));
    }

    // An empty id would name the download folder itself, so callers first assert that the id is
    // digits followed by .pdf.
    std::string PdfText(const std::string& file_id) {
        return pdf::test::PdfText(srv_.server().download_folder() / file_id);
    }

    RouteServer srv_;
};

TEST_F(InstrumentReportRoute, AssetReportsOfBothLanguages) {
    srv_.Exec(
        "INSERT INTO EQUIPMENTASSETS ([6800], [6802], [6803], [6804], [6805], [6806], [6807], [6808], [6809], "
        "[6810], [6811], [6812], [6813], [6820]) VALUES "
        "('W1', 2, 'A12', '0007', 'v2', '2024-01-02 00:00:00', '2024-02-03 00:00:00', '11', '22', '99', 'rg', "
        "'lc', 'rp', '1');");
    const std::string zh = FileId("get_dev_manage_pdf");
    ASSERT_THAT(zh, MatchesRegex("[0-9]+\\.pdf"));
    const std::string text = PdfText(zh);
    for (const char* part : {"设备资产管理报告", "报告编号：W1+D0001", "仪器编号：A12/0007", "版本号：v2",
                             "管理责任人：rp", "仪器数量：1", "上传账号： acc", "打印账号：u1", "V1.0.0", "1/1"}) {
        EXPECT_THAT(text, HasSubstr(part));
    }
    // 99 is the value stored in [6810], and no other value in the row contains it, so finding it
    // would mean that the report prints that column.
    EXPECT_THAT(text, ::testing::Not(HasSubstr("99")));
    // MatchesRegex must match the whole output, hence the open parts at both ends. The newline
    // after the 1 keeps a count such as 10 from passing.
    EXPECT_THAT(pdf::test::RunCommand("pdfinfo '" + (srv_.server().download_folder() / zh).string() + "'"),
                MatchesRegex("(.|\n)*Pages: +1\n(.|\n)*"));

    const std::string en = FileId("get_dev_manage_pdf_en");
    ASSERT_THAT(en, MatchesRegex("[0-9]+\\.pdf"));
    const std::string close = "Number of instruments：1 Upload Account：acc Print Account：u1 V1.0.0";
    EXPECT_THAT(pdf::test::RunCommand("pdftotext '" + (srv_.server().download_folder() / en).string() + "' -"),
                HasSubstr("Instrument：A12/0007"));
    EXPECT_THAT(srv_.server().ConsoleText(), HasSubstr("仪器报告： 0.21"));
    EXPECT_THAT(srv_.server().ConsoleText(), HasSubstr("\n" + close + "\n"));
    const std::string log = srv_.Lines();
    for (const char* line : {"get_dev_manage_pdf recv req begin", "get_dev_manage_pdf recv req end, use time: ",
                             "get_dev_manage_pdf_en recv req begin", "get_dev_manage_pdf_en recv req end"}) {
        EXPECT_THAT(log, HasSubstr(line));
    }
}

TEST_F(InstrumentReportRoute, StatusReportPrintsTheRepairRecords) {
    // The repair record carries no well name. Only the analysis_result_mss row ties its pair S1
    // and I1 to W1, while the warning names the well itself.
    srv_.Exec(
        "INSERT INTO analysis_result_mss (wellname, series, instrument_id, if_available) VALUES ('W1', 'S1', 'I1', 0);"
        "INSERT INTO life_cycle_manager (sid, iid, repair_cnt, repair_level, repair_context, [time], [user]) VALUES "
        "('S1', 'I1', 3, 1, '换电池', '2024-03-07 09:05:01', '维修组');"
        "INSERT INTO analysis_tool_warning ([time], err_level, context, context_en, wellname) VALUES "
        "('2024-03-05 08:00:00', '2', '压力高', 'pressure high', 'W1');");
    const std::string zh = FileId("get_tool_warning_pdf");
    ASSERT_THAT(zh, MatchesRegex("[0-9]+\\.pdf"));
    EXPECT_THAT(srv_.server().ConsoleText(), HasSubstr("99 [{   3 1 维修组 换电池 2024-03-07 09:05:01 false}]\n"));
    const std::string text = PdfText(zh);
    for (const char* part : {"仪器状态报告", "报告编号：W1+B0001", "风险预警：", "2024-03-05 08:00:00 2：压力高",
                             "维保记录：", "维保次数:3 维保等级:1 维保人:维修组 维保内容:换电池", "1/1"}) {
        EXPECT_THAT(text, HasSubstr(part));
    }

    // The console text only grows, so its length before the English call marks where that call's
    // own output starts.
    const std::string console_before = srv_.server().ConsoleText();
    const std::string en = FileId("get_tool_warning_pdf_en");
    ASSERT_THAT(en, MatchesRegex("[0-9]+\\.pdf"));
    const std::string en_text = PdfText(en);
    for (const char* part : {"Instrument Status Report", "Risk warning：", "pressure high",
                             "Maintenance records:", "maintenance frequency:3"}) {
        EXPECT_THAT(en_text, HasSubstr(part));
    }
    EXPECT_THAT(srv_.server().ConsoleText().substr(console_before.size()), ::testing::Not(HasSubstr("99 ")));

    // A well without rows still prints its list, as an empty one.
    srv_.Call("get_tool_warning_pdf", {{"opuser", "u1"}, {"wellname", "W-none"}});
    EXPECT_THAT(srv_.server().ConsoleText(), HasSubstr("99 []\n"));
}

TEST_F(InstrumentReportRoute, WithoutTheFontNoRouteWritesAFile) {
    fs::remove(srv_.server().folder() / "simsun.ttf");
    for (const char* route :
         {"get_dev_manage_pdf", "get_dev_manage_pdf_en", "get_tool_warning_pdf", "get_tool_warning_pdf_en"}) {
        // The raw body is compared, so the key must be present with an empty string, not left out
        // or null.
        EXPECT_EQ(srv_.CallRaw(route, R"({"opuser":"u1","wellname":"W1"})").body, R"({"fileId":""})") << route;
    }
    // is_empty fails on a path that does not exist, and the folder may not have been created when
    // no report was written.
    if (fs::exists(srv_.server().download_folder())) {
        EXPECT_TRUE(fs::is_empty(srv_.server().download_folder()));
    }
}

}  // namespace
}  // namespace vesk::test
