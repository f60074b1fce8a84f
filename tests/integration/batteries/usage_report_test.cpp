// The battery usage PDF reports through the real server, written with the CJK system font and
// read back with poppler's tools.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/report_fixture.hpp"
#include "support/route_server.hpp"

namespace vesk::batteries {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;

// Each test gets its own server and store. SetUp adds the font and its rows, then a test asks a
// route for a report and reads the written PDF back as text or as a page count. FileId yields the
// file name that File, Text and Pages take, so it has to come first. The K runs the tests expect
// are not inserted here, so they must come with the data set server_ is built from.
class BatteryUsageReport : public ::testing::Test {
  protected:
    // The font has to be in place before a route is called, because without it the answer is an
    // empty fileId. B2's empty et makes it the open run, and U13's NULL sid makes it the
    // unreadable row.
    void SetUp() override {
        pdf::test::InstallSystemCjkFont(server_.server().folder());
        // The collector's runs of W1 (an open one), a run a user added (no account) and a row
        // that cannot be read.
        server_.Exec(
            "INSERT INTO analysis_battery_well (wellname, sid, iid, b_code, bt, et, use_t, op_flag, ClOUDACCOUNT, "
            "service_type) VALUES "
            "('W1', 'S7', 'I7', 'B1', '2024-07-01 08:00:00', '2024-07-02 13:20:00', 5.33, 0, 'C1', 1),"
            "('W1', 'S7', 'I7', 'B2', '2024-07-02 08:00:00', '', 0.5, 0, 'C1', 1);"
            "INSERT INTO analysis_battery_well (wellname, sid, iid, b_code, bt, et, use_t, op_flag) VALUES "
            "('WU', 'SU', 'IU', 'U12', '2024-06-01 08:00:00', '2024-06-02 08:00:00', 2, 1),"
            "('WU', NULL, 'IU', 'U13', '2024-06-03 08:00:00', '2024-06-04 08:00:00', 2, 1);");
    }

    std::string FileId(const std::string& route, const json& body) {
        return pdf::test::ReportFileId(server_.Call(route, body));
    }
    fs::path File(const std::string& id) { return server_.server().download_folder() / id; }
    std::string Text(const std::string& id) { return pdf::test::PdfText(File(id)); }
    // Checks the page size (A4 landscape in points) and returns the count pdfinfo prints. For
    // "Pages:   3" the offset 6 skips the label, and stoi skips the blanks and stops at the line
    // end. Without the label the result is -1, which matches no expected count.
    int Pages(const std::string& id) {
        const std::string info = pdf::test::RunCommand("pdfinfo '" + File(id).string() + "'");
        EXPECT_THAT(info, HasSubstr(" 842 x 595 pts"));
        const std::size_t at = info.find("Pages:");
        return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
    }

    test::RouteServer server_{"batteries/runs"};
};

TEST_F(BatteryUsageReport, ReportsOfOneWellInBothVariants) {
    const std::string zh = FileId("get_nb_pdf", {{"opuser", "u1"}, {"wellname", "W1"}});
    // An empty fileId stops the test here, since there would be no PDF to read.
    ASSERT_THAT(zh, MatchesRegex("[0-9]+\\.pdf"));
    const std::string text = Text(zh);
    for (const char* part : {"电池使用报告", "报告编号：E0001", "设备系列号", "电池序列号", "有效时长(小时)",
                             "2024-07-02～", "0.50", "2024-07-01～2024-07-02", "5.33", "打印账号：u1", "1/1"}) {
        EXPECT_THAT(text, HasSubstr(part));
    }
    EXPECT_LT(text.find("B2"), text.find("B1"));  // newest start first
    EXPECT_THAT(text, Not(HasSubstr("K1")));
    EXPECT_EQ(Pages(zh), 1);
    EXPECT_THAT(server_.server().ConsoleText(), HasSubstr("电池使用报告总页码： 1\n"));

    // Neither B1 nor B2 contains "K", so finding B1 below shows that bcode is ignored once a well
    // is given.
    const std::string well = FileId("get_well_nb_pdf", {{"opuser", "u1"}, {"wellname", "W1"}, {"bcode", "K"}});
    ASSERT_THAT(well, MatchesRegex("[0-9]+\\.pdf"));
    EXPECT_THAT(Text(well), HasSubstr("报告编号：W1+E0001"));
    EXPECT_THAT(Text(well), HasSubstr("B1"));
    EXPECT_THAT(Text(well), Not(HasSubstr("K1")));  // the well alone filters

    // Without a well the code filter applies, and the report number keeps its "+" with nothing
    // before it.
    const std::string en = FileId("get_well_nb_pdf_en", {{"opuser", "u1"}, {"bcode", "K"}});
    const std::string en_text = Text(en);
    for (const char* part : {"Battery Usage Report", "Report NO.：+E0001", "Device Series No", "ACTIVE(h)", "K1", "K2",
                             "K4", "Print Account：u1"}) {
        EXPECT_THAT(en_text, HasSubstr(part));
    }
    EXPECT_THAT(en_text, Not(HasSubstr("K3")));  // a removal mark
    EXPECT_THAT(en_text, Not(HasSubstr("B1")));

    const std::string lines = server_.Lines();
    for (const char* route : {"get_nb_pdf", "get_well_nb_pdf", "get_well_nb_pdf_en"}) {
        EXPECT_THAT(lines, HasSubstr(std::string(route) + " recv req begin"));
        EXPECT_THAT(lines, HasSubstr(std::string(route) + " recv req end, use time: "));
    }
}

TEST_F(BatteryUsageReport, SelectionOfUserRunsAndRestrictedAccounts) {
    // Every run: the user's run without an account is there, the unreadable row is logged.
    const std::string all = Text(FileId("get_nb_pdf_en", {{"opuser", "u1"}}));
    EXPECT_THAT(all, HasSubstr("U12"));
    EXPECT_THAT(all, Not(HasSubstr("U13")));
    // The row with the NULL sid costs one entry and an error line, not the whole report.
    EXPECT_THAT(server_.Lines(), HasSubstr("[E]"));

    // A code by its part.
    const std::string part = Text(FileId("get_nb_pdf", {{"opuser", "u1"}, {"bcode", "12"}}));
    EXPECT_THAT(part, HasSubstr("U12"));
    EXPECT_THAT(part, Not(HasSubstr("B1")));

    // VO_acount owns WA in the register; WB's K2 run carries its account in its own column only.
    const std::string own = Text(FileId("get_nb_pdf", {{"opuser", "VO_acount"}}));
    // No well or code is sent, so the account alone narrows the list.
    EXPECT_THAT(own, HasSubstr("K1"));
    EXPECT_THAT(own, HasSubstr("K4"));
    for (const char* other : {"K2", "B1", "U12"}) EXPECT_THAT(own, Not(HasSubstr(other)));
}

TEST_F(BatteryUsageReport, CountingPassMatchesThePagesWritten) {
    std::string values;
    // The 43 runs N0 to N42 spill onto a third page. The first tuple takes no leading comma.
    for (int i = 0; i < 43; ++i) {
        values += std::string(i ? "," : "") + "('W2', 'S', 'I', 'N" + std::to_string(i) +
                  "', '2024-05-01 08:00:00', '2024-05-02 08:00:00', 1, 0, 'C1')";
    }
    server_.Exec(
        "INSERT INTO analysis_battery_well (wellname, sid, iid, b_code, bt, et, use_t, op_flag, "
        "ClOUDACCOUNT) VALUES " +
        values + ";");
    for (const char* route : {"get_nb_pdf", "get_nb_pdf_en", "get_well_nb_pdf", "get_well_nb_pdf_en"}) {
        SCOPED_TRACE(route);
        const std::string id = FileId(route, {{"opuser", "u1"}, {"wellname", "W2"}});
        ASSERT_THAT(id, MatchesRegex("[0-9]+\\.pdf"));
        // Three sources must agree on the total: the PDF itself, the printed "3/3" and the console
        // line.
        EXPECT_EQ(Pages(id), 3);
        EXPECT_THAT(Text(id), HasSubstr("3/3"));
        // The four routes share one server, so a substring match could be met by an earlier
        // route's line. Matching the end ties the check to this report.
        EXPECT_THAT(server_.server().ConsoleText(), ::testing::EndsWith("电池使用报告总页码： 3\n"));
    }
}

TEST_F(BatteryUsageReport, NoFontOrNoFolderWritesNothing) {
    fs::remove(server_.server().folder() / "simsun.ttf");
    for (const char* route : {"get_nb_pdf", "get_nb_pdf_en", "get_well_nb_pdf", "get_well_nb_pdf_en"}) {
        EXPECT_EQ(server_.CallRaw(route, R"({"opuser":"u1","wellname":"W1"})").body, R"({"fileId":""})") << route;
    }
    // Either state is accepted, but no partial file may remain. The exists test comes first
    // because is_empty throws on a missing path.
    EXPECT_TRUE(!fs::exists(server_.server().download_folder()) || fs::is_empty(server_.server().download_folder()));

    // With the font back, the missing folder is the only cause left for the empty answer.
    pdf::test::InstallSystemCjkFont(server_.server().folder());
    fs::remove_all(server_.server().download_folder());
    EXPECT_EQ(server_.CallRaw("get_nb_pdf", R"({"opuser":"u1"})").body, R"({"fileId":""})");
    // The route must not create the folder again.
    EXPECT_FALSE(fs::exists(server_.server().download_folder()));
}

}  // namespace
}  // namespace vesk::batteries
