// getMhS, getMhSCsv(_en) over loopback HTTP, on the well's own database.
#include <filesystem>
#include <string>
#include <utility>

#include "integration/analytics/analytics_fixture.hpp"
#include "shared/display.hpp"
#include "shared/services.hpp"

namespace vesk::test {
namespace {

using nlohmann::json;

// The first line of an export after the byte order mark, one per language. The columns follow the
// order of the page's members: well, operator, state, time, note.
const std::string kHeaderZh = "井名称,操作人员,工作状态,保存时间,特殊情况\n";
const std::string kHeaderEn = "Well Name,Users,Service Status,Saved Time,Special Case\n";

// Gives every test one well with its own database and nine log entries, of which five have both
// [5203] and [5200] filled and so count towards the total.
class ConstructionLog : public AnalyticsTest {
  protected:
    ConstructionLog() {
        // The path is kept so that a test can later change the well's database behind the server's
        // back.
        well_ = AddWell("顺北1", "SB1");
        // The log in its order: the 10-character time, then 09-08, 09-07, the zero date, the missing
        // time. Entries with an empty or missing [5203] or [5200] are not part of it.
        ExecSqlite(well_,
                   "INSERT INTO EQUIPMENTRECORDS ([5200], [5202], [5203], [5219], [5204]) VALUES "
                   "('顺北1', '张工', '下钻', '2024-03-07 08:00:00', '注意, 井漏'), "
                   "('顺北1', NULL, '钻进', '2024-03-08 09:05:01', NULL), "
                   "('顺北1', '李工', '起钻', NULL, 'x'), "
                   "('顺北1', '李工', '起钻', '1900-01-01 00:00:00', 'z'), "
                   "('顺北1', '王工', '循环', '2024-03-09', ''), "
                   "('顺北1', '赵工', '', '2024-03-10 00:00:00', ''), "
                   "('顺北1', '赵工', NULL, '2024-03-10 00:00:00', ''), "
                   "('', '赵工', '钻进', '2024-03-10 00:00:00', ''), "
                   "(NULL, '赵工', '钻进', '2024-03-10 00:00:00', '');");
    }
    // Registers the well name in the running server's table and creates the database it points to;
    // both are needed before a route can find the well by name.
    std::filesystem::path AddWell(const std::string& name, const std::string& db) {
        srv_.services().well_names.Set(name, db);
        return srv_.server().db().CreateWell(db);
    }
    /// "operator/state/time/note" of every line of a page, then the total.
    std::string Lines(const json& body) {
        // Each entry ends with a blank, so a page without entries gives just "total N".
        const json resp = Call("getMhS", body);
        std::string out;
        for (const auto& r : resp["data"]) {
            EXPECT_EQ(r["wellname"], "顺北1");
            out += r["welloper"].get<std::string>() + "/" + r["workState"].get<std::string>() + "/" +
                   r["saveTime"].get<std::string>() + "/" + r["note"].get<std::string>() + " ";
        }
        return out + "total " + std::to_string(resp["total"].get<int>());
    }

    std::filesystem::path well_;
};

// The same log is read twice, with and without a user. The user's r3 of "3" turns 2024-03-08 into
// 08/03/2024, while a request without a user gets the stored form. The 10-character time of the
// first entry comes out empty on both pages.
TEST_F(ConstructionLog, PageInTheUsersForm) {
    model::page_setting_req ps = shared::DefaultPageSetting();
    ps.r3 = "3";
    srv_.services().page_settings.Set("u", ps);
    // Compared as raw text to hold the member order as well; the total is 5 although the page has
    // two entries.
    EXPECT_EQ(Raw("getMhS", {{"opuser", "u"}, {"id", "顺北1"}, {"index", 1}, {"count", 2}}),
              R"({"data":[{"wellname":"顺北1","welloper":"王工","workState":"循环","saveTime":"","note":""},)"
              R"({"wellname":"顺北1","welloper":"","workState":"钻进","saveTime":"08/03/2024 09:05:01","note":""}],)"
              R"("total":5})");
    // The zero date and the missing time both show as empty, so the notes z and x tell the two
    // entries apart and prove that the missing time sorts last.
    EXPECT_EQ(Lines({{"id", "顺北1"}, {"index", 1}, {"count", 10}}),
              "王工/循环// /钻进/2024-03-08 09:05:01/ 张工/下钻/2024-03-07 08:00:00/注意, 井漏 李工/起钻//z "
              "李工/起钻//x total 5");
    // One line for the raw call and one for the call through Lines.
    EXPECT_EQ(Occurrences(Console(), "getMhS recv req end, use time: "), 2u);
    // The cut word matches both "Error" and "error".
    EXPECT_EQ(LogText().find("rror"), std::string::npos) << LogText();
}

TEST_F(ConstructionLog, ExclusionPaging) {
    struct Case {
        int index;
        int count;
        std::string lines;
    };
    // With five entries and two to a page, page 2 holds the third and fourth, page 3 the fifth
    // alone and page 4 nothing. A count of 0 also gives no entries, yet the total is still
    // answered.
    const Case cases[] = {
        {2, 2, "张工/下钻/2024-03-07 08:00:00/注意, 井漏 李工/起钻//z total 5"},
        {3, 2, "李工/起钻//x total 5"},
        {4, 2, "total 5"},
        {1, 0, "total 5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Lines({{"id", "顺北1"}, {"index", c.index}, {"count", c.count}}), c.lines)
            << c.index << "," << c.count;
    }
    // Pages past the end and empty pages are ordinary results and leave no error line.
    EXPECT_EQ(LogText().find("Query Error"), std::string::npos) << LogText();
    // A negative row count is refused: the counted total is not answered.
    for (const auto& [index, count] : {std::pair{0, 10}, std::pair{1, -1}}) {
        // Index 0 is refused just as a count of -1 is, and each request adds one error line, which
        // makes the two counted below.
        EXPECT_EQ(Raw("getMhS", {{"id", "顺北1"}, {"index", index}, {"count", count}}), R"({"data":[],"total":0})");
    }
    EXPECT_EQ(Occurrences(LogText(), "Query Error "), 2u) << LogText();
}

TEST_F(ConstructionLog, UnknownWellAndFailures) {
    // Differs from the requested "well-a" in case alone, so the loop shows that names are matched
    // exactly; "顺北" does the same for a mere prefix.
    AddWell("Well-A", "WA");
    for (const char* name : {"顺北", "well-a", ""}) {
        EXPECT_EQ(Raw("getMhS", {{"id", name}, {"index", 1}, {"count", 10}}), R"({"data":[],"total":0})") << name;
        EXPECT_NE(LogText().find(std::string("wellsourcename: ") + name + " not exist!"), std::string::npos) << name;
    }
    // A known well with an empty log answers the same body as an unknown one, but logs no error.
    EXPECT_EQ(Raw("getMhS", {{"id", "Well-A"}, {"index", 1}, {"count", 10}}), R"({"data":[],"total":0})");
    EXPECT_EQ(LogText().find("err:"), std::string::npos) << LogText();

    // The log cannot be counted: the page is not read.
    ExecSqlite(well_, "DROP TABLE EQUIPMENTRECORDS;");
    EXPECT_EQ(Raw("getMhS", {{"id", "顺北1"}, {"index", 1}, {"count", 10}}), R"({"data":[],"total":0})");
    EXPECT_NE(LogText().find("SELECT COUNT(ID) FROM [EQUIPMENTRECORDS] WHERE ([5203] <> '' AND [5200] <> '') err:"),
              std::string::npos)
        << LogText();
    EXPECT_EQ(Occurrences(LogText(), "Query Error "), 1u) << LogText();  // getRecordCount's own line
    // The export still delivers a file with its header when the query fails, and adds the second
    // error line.
    EXPECT_EQ(Export("getMhSCsv", {{"wellname", "顺北1"}}), kBom + kHeaderZh);
    EXPECT_EQ(Occurrences(LogText(), "Query Error "), 2u) << LogText();
}

// Checks both languages against the same rows, with the user's r3 of "2" giving month-day-year.
// Unlike the page, the export writes the 10-character time as stored.
TEST_F(ConstructionLog, Exports) {
    model::page_setting_req ps = shared::DefaultPageSetting();
    ps.r3 = "2";
    srv_.services().page_settings.Set("u", ps);
    // The expected lines without the well name; the note that contains a comma has to be quoted.
    const std::string rows =
        "王工,循环,2024-03-09,\n"
        ",钻进,03-08-2024 09:05:01,\n"
        "张工,下钻,03-07-2024 08:00:00,\"注意, 井漏\"\n"
        "李工,起钻,,z\n"
        "李工,起钻,,x\n";
    std::string zh = kBom + kHeaderZh, en = kBom + kHeaderEn;
    // Cuts rows after each line feed, which stays with its line, and puts the well name in front,
    // so that both files are built from one list.
    for (std::size_t at = 0, next; (next = rows.find('\n', at)) != std::string::npos; at = next + 1) {
        zh += "顺北1," + rows.substr(at, next + 1 - at);
        en += "顺北1," + rows.substr(at, next + 1 - at);
    }
    EXPECT_EQ(Export("getMhSCsv", {{"opuser", "u"}, {"wellname", "顺北1"}}), zh);
    EXPECT_EQ(Export("getMhSCsv_en", {{"opuser", "u"}, {"wellname", "顺北1"}}), en);
    // An unknown well: the header alone, and its name answered.
    EXPECT_EQ(Export("getMhSCsv_en", {{"wellname", "顺北"}}), kBom + kHeaderEn);
    EXPECT_NE(LogText().find("wellsourcename: 顺北 not exist!"), std::string::npos) << LogText();
    // The blank after the route name keeps the _en lines out of the first count. The second is 2
    // because the unknown well's export also ended normally.
    EXPECT_EQ(Occurrences(Console(), "getMhSCsv recv req end, use time: "), 1u);
    EXPECT_EQ(Occurrences(Console(), "getMhSCsv_en recv req end, use time: "), 2u);
}

// Without the folder no file can be opened, yet these exports answer an empty fileId and still
// write their end line.
TEST_F(ConstructionLog, ExportWithoutTheDownloadFolder) {
    std::filesystem::remove_all(srv_.server().download_folder());
    for (const char* route : {"getMhSCsv", "getMhSCsv_en"}) {
        EXPECT_EQ(Raw(route, {{"wellname", "顺北1"}}), R"({"fileId":""})") << route;
        EXPECT_EQ(Occurrences(Console(), std::string(route) + " recv req end, use time: "), 1u) << route;
    }
    // One failed open for each of the two routes.
    EXPECT_EQ(Occurrences(Console(), "open " + srv_.server().download_folder().string()), 2u) << Console();
}

}  // namespace
}  // namespace vesk::test
