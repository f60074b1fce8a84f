/*
 * Calls the routes for well test types and for instrument working times on a RouteServer, and
 * checks their JSON pages, the .xlsx files they save and the lines they log. Each fixture fills
 * the tables of its own server in the constructor, so a test may change or drop them freely. For a
 * workbook, the test calls the route, takes the fileId from the answer and reads that file from
 * the download folder. The failure tests drop a table or remove the folder first: a failed query
 * gives a workbook route an empty body, a failed save an empty fileId.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/route_server.hpp"
#include "support/xlsx_reader.hpp"

namespace vesk::test {
namespace {

using nlohmann::json;

/// Wells w01 .. w25 (mask 5) created on 2024-03-01 .. 2024-03-25 at 10:00:00; w05, w10, w15,
/// w20, w25 belong to the restricted account's cloud. Never listed: if_available 1 or NULL, no
/// creation time.
std::string TestTypeRows() {
    std::string sql =
        "INSERT INTO well_type_t (well_name, well_type, if_available, well_create_time, ClOUDACCOUNT) VALUES "
        "('gone', 5, 1, '2024-03-10 12:00:00', 'cloudA'), ('unset', 5, NULL, '2024-03-10 12:00:00', 'cloudA'), "
        "('undated', 5, 0, NULL, 'cloudA')";
    // Each row brings its own leading comma, which works because the text above already ends with
    // the three rows that are never listed. The two-digit names matter to the filters: "w2" finds
    // w20 to w25 but not w02.
    for (int k = 1; k <= 25; ++k) {
        char row[128];
        std::snprintf(row, sizeof row, ",('w%02d', 5, 0, '2024-03-%02d 10:00:00', '%s')", k, k,
                      k % 5 == 0 ? "VO_acount" : "cloudA");
        sql += row;
    }
    return sql + ";";
}

std::vector<std::string> Names(const json& data) {
    std::vector<std::string> out;
    // Null data gives an empty list too, so a test that must tell the two apart has to look at the
    // JSON itself.
    if (data.is_null()) return out;
    for (const auto& d : data) out.push_back(d["wellname"]);
    return out;
}

/// Every cell a shared-string text cell in the one style 宋体 11 without alignment.
void ExpectPlainTextCells(const XlsxBook& book) {
    EXPECT_EQ(book.sheets, std::vector<std::string>{"sheet1"});
    for (const auto& row : book.rows) {
        for (const auto& cell : row) {
            EXPECT_EQ(cell.type, "s") << cell.ref;
            // The cell holds only an index into the styles; at() throws for one the book lacks,
            // which fails the test.
            const auto& style = book.styles.at(cell.style);
            EXPECT_EQ(style.font_name, "宋体");
            EXPECT_EQ(style.font_size, "11");
            EXPECT_EQ(style.horizontal, "");
            EXPECT_EQ(style.vertical, "");
            EXPECT_FALSE(style.apply_alignment);
        }
    }
}

std::vector<std::string> Texts(const std::vector<XlsxCell>& row) {
    std::vector<std::string> out;
    for (const auto& c : row) out.push_back(c.text);
    return out;
}

class TestTypesTest : public ::testing::Test {
  protected:
    TestTypesTest() { srv_.Exec(TestTypeRows()); }
    // Meant for answers that name a file. With an empty fileId the path would lead to the folder
    // itself, so the failure tests use CallRaw instead.
    XlsxBook Workbook(const std::string& route, const json& body) {
        const json resp = srv_.Call(route, body);
        return ReadXlsx(srv_.server().download_folder() / resp["fileId"].get<std::string>());
    }
    RouteServer srv_;
};

TEST_F(TestTypesTest, PagesInMemoryNewestFirst) {
    // Newest first, the first page takes w25 to w16, so the second begins with w15. The total
    // counts the whole selection, not the page.
    const json page2 = srv_.Call("getwtt", {{"index", 2}, {"count", 10}});
    EXPECT_EQ(page2["total"], 25);
    EXPECT_EQ(Names(page2["data"]),
              (std::vector<std::string>{"w15", "w14", "w13", "w12", "w11", "w10", "w09", "w08", "w07", "w06"}));
    EXPECT_EQ(page2["data"][0],
              (json{{"wellname", "w15"}, {"type", "测斜,电阻率"}, {"well_create_time", "2024-03-15 10:00:00"}}));
    EXPECT_EQ(srv_.Call("getwtt_en", {{"index", 1}, {"count", 1}})["data"][0]["type"], "Inclination,LWD");

    // Index 4 would begin at row 31 of 25, and the empty object lacks both index and count. None
    // of the four is an error: the data is null and the total stays 25.
    for (const json& body : {json{{"index", 4}, {"count", 10}}, json{{"index", 0}, {"count", 10}},
                             json{{"index", 1}, {"count", 0}}, json::object()}) {
        const json resp = srv_.Call("getwtt", body);
        EXPECT_TRUE(resp["data"].is_null()) << body;
        EXPECT_EQ(resp["total"], 25) << body;
    }
    // The lines carry labels of their own, which differ from the route names.
    EXPECT_NE(srv_.Lines().find("getWellTestType recv req begin"), std::string::npos);
    EXPECT_NE(srv_.Lines().find("getWellTestType_en recv req end, use time:"), std::string::npos);
}

TEST_F(TestTypesTest, FiltersByNameTimeWindowAndAccount) {
    struct Case {
        json body;
        std::vector<std::string> names;
    };
    // The time window leaves out w05 and w09, created exactly at its two bounds. A case with an
    // empty name list means that the filter has no effect, and the loop below then checks only the
    // total of 25.
    const Case cases[] = {
        {{{"wellname", "w2"}}, {"w25", "w24", "w23", "w22", "w21", "w20"}},
        {{{"wellname", "w_5"}}, {"w25", "w15", "w05"}},  // "_" keeps its LIKE meaning
        // Both bounds strict: the wells created exactly at them are out.
        {{{"beginTime", "2024-03-05 10:00:00"}, {"endTime", "2024-03-09 10:00:00"}}, {"w08", "w07", "w06"}},
        {{{"beginTime", "2024-03-24 10:00:00"}}, {}},  // one bound alone: no time condition
        {{{"opuser", "VO_acount"}}, {"w25", "w20", "w15", "w10", "w05"}},
    };
    for (const auto& c : cases) {
        json body = c.body;
        body["index"] = 1;
        body["count"] = 30;
        const json resp = srv_.Call("getwtt", body);
        if (c.names.empty()) {
            EXPECT_EQ(resp["total"], 25) << body;
        } else {
            EXPECT_EQ(Names(resp["data"]), c.names) << body;
            // The total follows the filter: it is the number of matching wells, not the size of
            // the table.
            EXPECT_EQ(resp["total"], c.names.size()) << body;
        }
    }

    // The export applies the same filters, and both must hold: of the five wells in that account's
    // cloud, only w15 and w10 contain "w1". Row 0 is the header.
    const auto book = Workbook("getWellTypeCsv", {{"opuser", "VO_acount"}, {"wellname", "w1"}});
    ASSERT_EQ(book.rows.size(), 3u);
    EXPECT_EQ(Texts(book.rows[1]), (std::vector<std::string>{"w15", "测斜,电阻率", "2024-03-15 10:00:00"}));
    EXPECT_EQ(Texts(book.rows[2]), (std::vector<std::string>{"w10", "测斜,电阻率", "2024-03-10 10:00:00"}));
}

TEST_F(TestTypesTest, TypeMatchesAnyRequestedBit) {
    srv_.Exec(
        "INSERT INTO well_type_t (well_name, well_type, if_available, well_create_time) VALUES "
        "('m1', 1, 0, '2023-01-01 00:00:01'), ('m2', 2, 0, '2023-01-01 00:00:02'), "
        "('m4', 4, 0, '2023-01-01 00:00:04'), ('m5', 5, 0, '2023-01-01 00:00:05'), "
        "('m6', 6, 0, '2023-01-01 00:00:06'), ('m128', 128, 0, '2023-01-01 00:01:28');");
    const json resp = srv_.Call("getwtt", {{"type", 6}, {"wellname", "m"}, {"index", 1}, {"count", 10}});
    // Type 6 is 2+4, and one shared bit is enough: m5 matches through 4, while m1 and m128 share
    // none. The name filter "m" keeps out the w wells, whose mask 5 would match as well. The
    // creation times rise with the mask, which gives the order.
    EXPECT_EQ(Names(resp["data"]), (std::vector<std::string>{"m6", "m5", "m4", "m2"}));
    // "m1" also finds m128, which is the newer of the two and therefore comes first.
    const json all = srv_.Call("getwtt", {{"wellname", "m1"}, {"index", 1}, {"count", 10}});
    EXPECT_EQ(all["data"][0]["type"], "");  // mask 128 has no test type
}

TEST_F(TestTypesTest, DatesInTheUsersForm) {
    // With r3 "3" the day comes first. With r3 "2" the month does, and r4 writes it in letters, as
    // in Mar-01-2024. The object is used again after the first Set, yet eng must keep its own
    // form.
    model::page_setting_req ps;
    ps.r3 = "3";
    srv_.services().page_settings.Set("eng", ps);
    ps.r3 = "2";
    ps.r4 = true;
    srv_.services().page_settings.Set("eng_en", ps);
    EXPECT_EQ(srv_.Call("getwtt", {{"opuser", "eng"}, {"index", 1}, {"count", 1}})["data"][0]["well_create_time"],
              "25/03/2024 10:00:00");
    const auto book = Workbook("getWellTypeCsv_en", {{"opuser", "eng_en"}, {"wellname", "w01"}});
    ASSERT_EQ(book.rows.size(), 2u);
    EXPECT_EQ(Texts(book.rows[1]), (std::vector<std::string>{"w01", "Inclination,LWD", "Mar-01-2024 10:00:00"}));
}

TEST_F(TestTypesTest, WorkbooksHoldTheSelectionUnderTheirHeaders) {
    const auto zh = Workbook("getWellTypeCsv", json::object());
    // The body has no index or count, and the export needs none: it holds all 25 wells and the
    // header, newest first like the pages.
    ASSERT_EQ(zh.rows.size(), 26u);
    EXPECT_EQ(Texts(zh.rows[0]), (std::vector<std::string>{"井名称", "井测试类型", "井创建时间"}));
    EXPECT_EQ(zh.rows[1][0].text, "w25");
    EXPECT_EQ(zh.rows[25][0].text, "w01");
    ExpectPlainTextCells(zh);

    const auto en = Workbook("getWellTypeCsv_en", {{"wellname", "nothing"}});
    // A selection without a match still gives a workbook, with the header row alone.
    ASSERT_EQ(en.rows.size(), 1u);
    EXPECT_EQ(Texts(en.rows[0]), (std::vector<std::string>{"Well Name", "Type", "Upload Time"}));
    ExpectPlainTextCells(en);
    EXPECT_NE(srv_.Lines().find("exportTestType_en recv req end"), std::string::npos);
}

TEST_F(TestTypesTest, FailedQueryAnswersNullOrNothingWithoutALogLine) {
    srv_.Exec("DROP TABLE well_type_t;");
    // The page answers a failed query with null and 0, as if there were no wells, while the
    // exports below answer 200 with an empty body.
    EXPECT_EQ(srv_.CallRaw("getwtt", R"({"index":1,"count":10})").body, R"({"data":null,"total":0})");
    for (const char* route : {"getWellTypeCsv", "getWellTypeCsv_en"}) {
        const auto reply = srv_.CallRaw(route, "{}");
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, "") << route;
    }
    const std::string lines = srv_.Lines();
    // The export stops before its end line, and no error line tells of the failure either. The
    // folder check below shows that no file was begun.
    EXPECT_EQ(lines.find("exportTestType recv req end"), std::string::npos);
    EXPECT_EQ(lines.find("[E]"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(srv_.server().download_folder()));
}

TEST_F(TestTypesTest, UnsavableWorkbookAnswersNoName) {
    std::filesystem::remove_all(srv_.server().download_folder());
    // Here the query works and only the save fails, so the answer is an object with an empty name,
    // and each route logs the error under its own label.
    EXPECT_EQ(srv_.CallRaw("getWellTypeCsv", "{}").body, R"({"fileId":""})");
    EXPECT_EQ(srv_.CallRaw("getWellTypeCsv_en", "{}").body, R"({"fileId":""})");
    EXPECT_NE(srv_.Lines().find("exportTestType xlsx save err:"), std::string::npos);
    EXPECT_NE(srv_.Lines().find("exportTestType_en xlsx save err:"), std::string::npos);
}

class WorkingTimesTest : public ::testing::Test {
  protected:
    // S2 is inserted before S1, so their order in the workbook must come from sorting. S3 and S4
    // are hidden by if_available. S0 has a NULL instrument and would sort first, so the reading
    // must skip it and go on for the other rows to appear.
    WorkingTimesTest() {
        srv_.Exec(
            "INSERT INTO mt_analysis_result (series_num, instrument_id, work_time, repair_cnt, save_time, "
            "total_worktime, if_available) VALUES "
            "('S2', 'i-21', '12.5', '1', '2024-06-02 08:30:00', '300', 0), "
            "('S1', 'i-11', '7', '0', '2024-06-01 09:00:00', '120', 0), "
            "('S3', 'i-31', '1', '2', '2024-06-03 10:00:00', '5', 1), "
            "('S4', 'i-41', '1', '2', '2024-06-03 10:00:00', '5', NULL), "
            "('S0', NULL, '1', '2', '2024-06-03 10:00:00', '5', 0);");
    }
    XlsxBook Workbook(const std::string& route, const json& body) {
        const json resp = srv_.Call(route, body);
        return ReadXlsx(srv_.server().download_folder() / resp["fileId"].get<std::string>());
    }
    RouteServer srv_;
};

TEST_F(WorkingTimesTest, EveryAvailableRowBySeries) {
    // Three rows are the header, S1 and S2; the body is empty because the export takes every
    // available row.
    const auto zh = Workbook("get_mt_analysis", json::object());
    ASSERT_EQ(zh.rows.size(), 3u);
    EXPECT_EQ(Texts(zh.rows[0]), (std::vector<std::string>{"仪器系列号", "仪器编码", "当前累计工作时间", "故障次数",
                                                           "上传时间", "出厂累计工作时间"}));
    // The figures come out as the stored text, "12.5" and "7" alike, since every cell is a text
    // cell.
    EXPECT_EQ(Texts(zh.rows[1]), (std::vector<std::string>{"S1", "i-11", "7", "0", "2024-06-01 09:00:00", "120"}));
    EXPECT_EQ(Texts(zh.rows[2]), (std::vector<std::string>{"S2", "i-21", "12.5", "1", "2024-06-02 08:30:00", "300"}));
    ExpectPlainTextCells(zh);
    EXPECT_NE(srv_.Lines().find("getMtAnalysisCsv scan err:"), std::string::npos);  // the row with a NULL

    model::page_setting_req ps;
    ps.r3 = "3";
    ps.r4 = true;
    srv_.services().page_settings.Set("eng", ps);
    const auto en = Workbook("get_mt_analysis_en", {{"opuser", "eng"}});
    ASSERT_EQ(en.rows.size(), 3u);
    EXPECT_EQ(Texts(en.rows[0]), (std::vector<std::string>{"Instrument Series No.", "Instrument Serial No.",
                                                           "Current accumulated working time", "Maintenance Times",
                                                           "Upload time", "Accumulated working time before delivery"}));
    // Column 4 is the upload time. With r3 "3" and r4 set, the day comes first and the month is in
    // letters.
    EXPECT_EQ(en.rows[1][4].text, "01/June/2024 09:00:00");
    EXPECT_NE(srv_.Lines().find("getMtAnalysisCsv_en scan err:"), std::string::npos);
    EXPECT_NE(srv_.Lines().find("getMtAnalysisCsv_en recv req end"), std::string::npos);
}

TEST_F(WorkingTimesTest, EmptyTableGivesTheHeaderAlone) {
    // This takes away S0, S1 and S2; S3 and S4 stay in the table but are never listed, so only the
    // header is left.
    srv_.Exec("DELETE FROM mt_analysis_result WHERE if_available = 0;");
    const auto book = Workbook("get_mt_analysis", json::object());
    ASSERT_EQ(book.rows.size(), 1u);
}

TEST_F(WorkingTimesTest, FailuresAnswerNothingOrNoName) {
    // The folder goes first, while the table still answers, so this part meets only the failed
    // save. The table is dropped afterwards, and the failed query then gives an empty body.
    std::filesystem::remove_all(srv_.server().download_folder());
    EXPECT_EQ(srv_.CallRaw("get_mt_analysis", "{}").body, R"({"fileId":""})");
    EXPECT_NE(srv_.Lines().find("xlsx save err:"), std::string::npos);

    srv_.Exec("DROP TABLE mt_analysis_result;");
    for (const char* route : {"get_mt_analysis", "get_mt_analysis_en"}) {
        const auto reply = srv_.CallRaw(route, "{}");
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, "") << route;
    }
    const std::string lines = srv_.Lines();
    EXPECT_NE(lines.find("getMtAnalysisCsv query err:"), std::string::npos);
    EXPECT_NE(lines.find("getMtAnalysisCsv_en query err:"), std::string::npos);
    // The one end line comes from the first call, whose save failed; the call that met the failed
    // query stops before writing one. The _en label does not match this text.
    EXPECT_EQ(Occurrences(lines, "getMtAnalysisCsv recv req end"), 1u);
}

}  // namespace
}  // namespace vesk::test
