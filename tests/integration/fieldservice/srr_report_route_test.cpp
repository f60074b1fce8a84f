// The on-site personnel record report routes over SQLite data.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "integration/fieldservice/fieldservice_fixture.hpp"
#include "support/process.hpp"
#include "support/report_fixture.hpp"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;

class SrrReportRoute : public FieldServiceTest {
  protected:
    // The font goes into the server's folder before each test, because a report needs it to be
    // written at all.
    void SetUp() override { pdf::test::InstallSystemCjkFont(server_->folder()); }

    // The fileId of an answer, which must be the answer's one key.
    std::string FileId(const std::string& route, const std::string& body) {
        // With exceptions turned off, a body that is no JSON yields a discarded value, which the
        // helper can judge instead of the test ending in a throw.
        return pdf::test::ReportFileId(nlohmann::json::parse(Post(route, body), nullptr, false));
    }

    std::string PdfText(const std::string& file_id) { return pdf::test::PdfText(server_->download_folder() / file_id); }
};

TEST_F(SrrReportRoute, ReportsOfBothLanguagesFromTheWellsRecords) {
    RegionFile({{"10.0.0.0", "10.255.255.255", "内网|0|0|内网IP|内网IP"}});
    // One register row has to hold the database name, the address and the account, so this uses
    // Register and creates the well file separately; AddWell would fill in the name alone.
    Register("W-1", "WELLName, IPADDR, ClOUDACCOUNT", "'W1db', '10.0.0.1:9000', 'up1'");
    ExecSqlite(server_->db().CreateWell("W1db"),
               "INSERT INTO EQUIPMENTRECORDS ([5202], [5203], [5205], [5219]) VALUES "
               "('张工', '钻进', '0', '2024-03-07 08:00:00'), ('张工', '钻进', '0', '2024-03-07 10:00:00');\n"
               "INSERT INTO PUMPSTATUS ([6823], [6824]) VALUES ('2024-03-07 09:00:00', '1'), "
               "('2024-03-07 08:00:00', '0');\n");
    // Date form 3 is what turns the two crew records into a period from 07/03/2024 08:00:00 to
    // 07/03/2024 10:00:00 in the report.
    Settings("d", "3");

    const std::string zh = FileId("get_srr_pdf", R"({"opuser":"d","wellname":"W-1","flag":"F7"})");
    ASSERT_THAT(zh, MatchesRegex("[0-9]+\\.pdf"));
    const std::string zh_text = PdfText(zh);
    for (const char* part : {"现场人员记录报告", "报告编号：W-1+C0001", "井号：W-1", "登录上传账号：up1", "张工",
                             "07/03/2024 08:00:00", "07/03/2024 10:00:00", "钻进", "IP+端口：10.0.0.1:9000",
                             "地区：内网|0|0|内网IP|内网IP", "开泵", "停泵", "上传账号：up1", "打印账号：d", "1/1"}) {
        EXPECT_THAT(zh_text, HasSubstr(part));
    }
    // The console prints the name without its four-character .pdf ending.
    const std::string digits = zh.substr(0, zh.size() - 4);
    // The whole tail is compared, so the order of the progress lines is fixed: announcement, the
    // request's flag, two markers, the page total and the file name.
    EXPECT_THAT(server_->ConsoleText(),
                ::testing::EndsWith("\n开始导出--------------\n111111111: F7\n222222222\n33333333333\n"
                                    "现场人员记录报告： 1\nfilename " +
                                    digits + "\n"));

    const std::string en = FileId("get_srr_pdf_en", R"({"opuser":"d","wellname":"W-1","flag":"F7"})");
    ASSERT_THAT(en, MatchesRegex("[0-9]+\\.pdf"));
    // Two exports in quick succession must not share a name, or the second would overwrite the
    // first.
    EXPECT_NE(en, zh);
    const std::string en_text = PdfText(en);
    for (const char* part : {"On Site Personnel Record Report", "Report NO.：W-1+C0001", "Well name：W-1", "pump on",
                             "stop pump", "Print Account：d"}) {
        EXPECT_THAT(en_text, HasSubstr(part));
    }
    EXPECT_THAT(en_text, Not(HasSubstr("开泵")));
    // The English route prints the page total alone.
    EXPECT_THAT(server_->ConsoleText(), ::testing::EndsWith("filename " + digits + "\n现场人员记录报告： 1\n"));

    const std::string log = LogText();
    for (const char* line : {"get_srr_pdf recv req begin", "get_srr_pdf recv req end, use time: ",
                             "get_srr_pdf_en recv req begin", "get_srr_pdf_en recv req end, use time: "}) {
        EXPECT_THAT(log, HasSubstr(line));
    }
}

// The Chinese route announces the export on the console before its begin line; its progress lines
// come between the begin and the end line.
TEST_F(SrrReportRoute, AnnouncementComesBeforeTheBeginLine) {
    const std::string announce = "开始导出--------------";
    const std::string progress = "111111111: ";
    // Both texts must be set up before the request, since the log is captured at the moment each
    // one is printed.
    server_->KeepLogWhenPrinted(announce);
    server_->KeepLogWhenPrinted(progress);
    ASSERT_THAT(FileId("get_srr_pdf", "{}"), MatchesRegex("[0-9]+\\.pdf"));

    const auto at_announce = server_->LogWhenPrinted(announce);
    const auto at_progress = server_->LogWhenPrinted(progress);
    // Both captures must exist before they are dereferenced below.
    ASSERT_TRUE(at_announce && at_progress);
    EXPECT_THAT(*at_announce, Not(HasSubstr("get_srr_pdf recv req begin")));
    EXPECT_THAT(*at_progress, HasSubstr("get_srr_pdf recv req begin"));
    // The begin line is there and the end line is not yet, which places the progress output inside
    // the request.
    EXPECT_THAT(*at_progress, Not(HasSubstr("get_srr_pdf recv req end")));
    EXPECT_THAT(LogText(), HasSubstr("get_srr_pdf recv req end, use time: "));
}

// The request counts as one with an empty well name and flag: the report number shrinks to +C0001,
// the section title stays, and a report is still made.
TEST_F(SrrReportRoute, UndecodableBodyReportsTheEmptyWell) {
    const std::string id = FileId("get_srr_pdf", "not json");
    ASSERT_THAT(id, MatchesRegex("[0-9]+\\.pdf"));
    const std::string text = PdfText(id);
    EXPECT_THAT(text, HasSubstr("报告编号：+C0001"));
    EXPECT_THAT(text, HasSubstr("施工人员填报信息："));
    EXPECT_THAT(text, Not(HasSubstr("开始时间")));  // no table without rows
    EXPECT_THAT(server_->ConsoleText(), HasSubstr("111111111: \n"));
}

TEST_F(SrrReportRoute, NoFileGivesAnEmptyFileId) {
    // Without the font no report can be written. The page total is printed as 0 in both languages,
    // and the Chinese route also prints an empty file name.
    fs::remove(server_->folder() / "simsun.ttf");
    EXPECT_EQ(Post("get_srr_pdf", R"({"wellname":"W-1"})"), R"({"fileId":""})");
    EXPECT_EQ(Post("get_srr_pdf_en", R"({"wellname":"W-1"})"), R"({"fileId":""})");
    EXPECT_TRUE(fs::is_empty(server_->download_folder()));
    EXPECT_THAT(server_->ConsoleText(), HasSubstr("现场人员记录报告： 0\nfilename \n现场人员记录报告： 0\n"));

    // A download folder that cannot take the file.
    pdf::test::InstallSystemCjkFont(server_->folder());
    // The font is back in place, so the missing folder is the one remaining reason for the
    // failure.
    fs::remove_all(server_->download_folder());
    EXPECT_EQ(Post("get_srr_pdf_en", R"({"wellname":"W-1"})"), R"({"fileId":""})");
    // The export must not create the folder itself; the failure shows as an empty fileId and an
    // error in the log.
    EXPECT_FALSE(fs::exists(server_->download_folder()));
    EXPECT_THAT(LogText(), HasSubstr("[E]"));
}

}  // namespace
}  // namespace vesk::test
