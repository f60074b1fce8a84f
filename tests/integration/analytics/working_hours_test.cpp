// getMh(_en), getMhCsv(_en) over loopback HTTP.
#include <string>

#include "integration/analytics/analytics_fixture.hpp"
#include "shared/display.hpp"
#include "shared/services.hpp"

namespace vesk::test {
namespace {

using nlohmann::json;

// Each header ends in its own line break, so an export without rows is exactly kBom plus the
// header. The state is the third column here, while the JSON record of a page puts it last.
const std::string kWorkingHoursHeaderZh =
    "井名称,操作人员,施工状态,开始上传时间,上井数据起始时间,上井数据结束时间,工作时间\n";
const std::string kWorkingHoursHeaderEn =
    "Well Name,Users,Service Status,Upload Time,Start Time Of Drilling,End Time Of Drilling,Working Time\n";

// Rows differ from each other in one or two columns, so a wrong filter shows up as a well too many
// or too few. GoogleTest builds a new fixture for each test, so rows added or a table dropped in
// one test body follow the inserts made here.
class WorkingHours : public AnalyticsTest {
  protected:
    // Rows with if_available 0 or 2 are listed, those with 1 (G) or NULL (H) are not, although G
    // and H have the newest uploads. C has no operator and D no begin time, which hides both
    // unless if_all is set. E carries two dates without a time of day, for the formatting checks.
    WorkingHours() {
        // Newest upload first: A, B, C, D, E, F. G and H are never shown.
        srv_.Exec(
            "INSERT INTO analysis_result_mh (wellname, wellCreateTime, welloper, state, wellBeginTime, wellEndTime, "
            "wellWorkTime, if_available, service_type, ClOUDACCOUNT) VALUES "
            "('顺北A', '2024-03-06 08:00:00', '张工', '完井', '2024-03-01 09:00:00', '2024-03-05 10:00:00', "
            "'3天5小时', 0, 1, 'c1'), "
            "('顺北B', '2024-03-05 08:00:00', 'Li', '施工中', '2024-04-01 00:00:00', '', '12小时', 0, 0, 'c1'), "
            "('塔河C', '2024-03-04 08:00:00', '', '完井', '2024-02-01 00:00:00', '2024-02-02 00:00:00', '1天', 2, 1, "
            "'320009'), "
            "('塔河D', '2024-03-03 08:00:00', 'Wang', '完井', '', '2024-02-03 00:00:00', '', 0, 0, '320009'), "
            "('塔河E', '2024-03-02', 'Zhao', '完井', '2024-01-01 00:00:00', '2024-01-02', '2天', 0, 1, '320009'), "
            "('F_1', '2024-03-01 08:00:00', 'Qian', '完井', '2023-12-01 00:00:00', '2023-12-02 00:00:00', '0小时', "
            "0, 0, 'c1'), "
            "('G', '2024-03-07 08:00:00', 'Sun', '完井', '2024-01-01 00:00:00', '2024-01-02 00:00:00', '', 1, 0, "
            "'c1'), "
            "('H', '2024-03-08 08:00:00', 'Zhou', '完井', '2024-01-01 00:00:00', '2024-01-02 00:00:00', '', NULL, 0, "
            "'c1');");
    }
    /// The wells of a page by name, then the total.
    std::string Names(const std::string& route, const json& body) {
        // A space follows each name and the total comes after the slash: the first two of four
        // wells read "顺北A 顺北B /4", and an empty page of the same selection reads "/4".
        const json resp = Call(route, body);
        std::string out;
        for (const auto& r : resp["data"]) out += r["wellname"].get<std::string>() + " ";
        return out + "/" + std::to_string(resp["total"].get<int>());
    }
};

// Both bounds are strict text comparisons. With beginTime "2024-01-01 00:00:00", E drops out
// because its begin time equals the bound. With no endTime the end bound is the empty text, and no
// stored end time is earlier than that, not even B's empty one, hence "/0".
TEST_F(WorkingHours, SelectionInItsOrder) {
    struct Case {
        json body;
        std::string wells;
    };
    const Case cases[] = {
        // Without if_all only wells with a begin time and an operator.
        {{}, "顺北A 顺北B 塔河E F_1 /4"},
        {{{"if_all", true}}, "顺北A 顺北B 塔河C 塔河D 塔河E F_1 /6"},
        {{{"checked", true}, {"if_all", true}}, "顺北A 塔河C 塔河E /3"},
        {{{"id", "塔河"}, {"if_all", true}}, "塔河C 塔河D 塔河E /3"},
        {{{"id", "_"}}, "顺北A 顺北B 塔河E F_1 /4"},  // "_" keeps its LIKE meaning: any one character
        {{{"id", "顺北"}, {"opuser", "320009"}}, "/0"},
        {{{"opuser", "320009"}, {"if_all", true}}, "塔河C 塔河D 塔河E /3"},
        // Both bounds apply whenever one is given, each compared as given.
        // An empty stored end time is earlier than any end bound.
        {{{"beginTime", "2024-01-01 00:00:00"}, {"endTime", "2024-03-06 00:00:00"}}, "顺北A 顺北B /2"},
        {{{"beginTime", "2023-01-01 00:00:00"}}, "/0"},  // also B, whose end time is empty
        {{{"beginTime", "2023-01-01 00:00:00"}, {"if_all", true}}, "/0"},
        {{{"endTime", "2024-03-06 00:00:00"}, {"if_all", true}},
         "顺北A 顺北B 塔河C 塔河E F_1 /5"},  // not D: empty begin
    };
    for (const Case& c : cases) {
        // The case holds the filters alone; a page of 10 exceeds the six wells that can be listed,
        // so paging never hides a selection error.
        json body = c.body;
        body["index"] = 1;
        body["count"] = 10;
        EXPECT_EQ(Names("getMh", body), c.wells) << c.body.dump();
        EXPECT_EQ(Names("getMh_en", body), c.wells) << c.body.dump();
    }
    EXPECT_EQ(LogText().find("err:"), std::string::npos) << LogText();
}

TEST_F(WorkingHours, PageRecordsInTheUsersForm) {
    // The settings are stored for "u", and requests with that opuser get dates such as
    // "Mar-06-2024". The later requests for E name no user and get the begin time as it is stored.
    model::page_setting_req ps = shared::DefaultPageSetting();
    ps.r3 = "2";
    ps.r4 = true;
    srv_.services().page_settings.Set("u", ps);
    const json body = {{"opuser", "u"}, {"index", 1}, {"count", 1}};
    // The raw text is compared, which also fixes the order of the members. The total stays 4
    // although the page holds one record.
    EXPECT_EQ(
        Raw("getMh", body),
        R"({"data":[{"wellname":"顺北A","welloper":"张工","wellCreateTime":"Mar-06-2024 08:00:00",)"
        R"("wellBeginTime":"Mar-01-2024 09:00:00","wellEndTime":"Mar-05-2024 10:00:00","wellWorkTime":"3天5小时",)"
        R"("state":"完井"}],"total":4})");
    // In the English page 天 becomes "d " with a space and 小时 becomes "hrs", so "2天" turns into "2d
    // " with a trailing space. The state is passed through untranslated.
    EXPECT_EQ(Call("getMh_en", body)["data"][0]["wellWorkTime"], "3d 5hrs");
    EXPECT_EQ(Call("getMh_en", body)["data"][0]["state"], "完井");
    // Times that are too short are empty.
    const json e = Call("getMh", {{"id", "塔河E"}, {"index", 1}, {"count", 1}})["data"][0];
    EXPECT_EQ(e["wellCreateTime"], "");
    EXPECT_EQ(e["wellBeginTime"], "2024-01-01 00:00:00");
    EXPECT_EQ(e["wellEndTime"], "");
    EXPECT_EQ(Call("getMh_en", {{"id", "塔河E"}, {"index", 1}, {"count", 1}})["data"][0]["wellWorkTime"], "2d ");
}

// Four wells match without filters. Index 2 with count 3 skips three and leaves F_1; index 3 with
// count 2 skips all four. An index or count below 1 yields no records but still the full total.
TEST_F(WorkingHours, InMemoryPaging) {
    struct Case {
        int index;
        int count;
        std::string wells;
    };
    const Case cases[] = {
        {1, 2, "顺北A 顺北B /4"}, {2, 3, "F_1 /4"}, {3, 2, "/4"}, {0, 2, "/4"}, {1, 0, "/4"}, {-1, -2, "/4"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Names("getMh", {{"index", c.index}, {"count", c.count}}), c.wells) << c.index << "," << c.count;
    }
    EXPECT_EQ(Raw("getMh", {{"index", 0}, {"count", 2}}), R"({"data":[],"total":4})");
    EXPECT_EQ(Raw("getMh", {{"id", "none"}, {"index", 1}, {"count", 2}}), R"({"data":[],"total":0})");
}

TEST_F(WorkingHours, RowsWithANullAreNeitherListedNorCounted) {
    // The row has a begin time, an operator and if_available 0, so it passes the filters and would
    // stand between B and E by upload time. It is lost when the row is read, which is logged once
    // per request.
    srv_.Exec(
        "INSERT INTO analysis_result_mh (wellname, wellCreateTime, welloper, state, wellBeginTime, wellEndTime, "
        "wellWorkTime, if_available, service_type) VALUES "
        "('N1', '2024-03-02 08:00:00', 'Wu', NULL, '2024-01-01 00:00:00', '2024-01-02 00:00:00', '', 0, 0);");
    EXPECT_EQ(Names("getMh", {{"index", 1}, {"count", 10}}), "顺北A 顺北B 塔河E F_1 /4");
    EXPECT_EQ(Occurrences(LogText(), "getMh scan err: "), 1u) << LogText();
    // One header line and four wells make five line breaks; a listed N1 would make six.
    EXPECT_EQ(Occurrences(Export("getMhCsv_en", {}), "\n"), 5u);
    EXPECT_EQ(Occurrences(LogText(), "getMhCsv_en scan err: "), 1u) << LogText();
}

TEST_F(WorkingHours, Exports) {
    EXPECT_EQ(Export("getMhCsv", {}), kBom + kWorkingHoursHeaderZh +
                                          "顺北A,张工,完井,2024-03-06 08:00:00,2024-03-01 09:00:00,2024-03-05 10:00:00,"
                                          "3天5小时\n"
                                          "顺北B,Li,施工中,2024-03-05 08:00:00,2024-04-01 00:00:00,,12小时\n"
                                          "塔河E,Zhao,完井,,2024-01-01 00:00:00,,2天\n"
                                          "F_1,Qian,完井,2024-03-01 08:00:00,2023-12-01 00:00:00,2023-12-02 00:00:00,"
                                          "0小时\n");
    // The exports take the name filter as "wellname", where the page routes take "id". B matches
    // the name but has service_type 0, so checked removes it. The work time has no space here:
    // "3d5hrs", against "3d 5hrs" in the page.
    EXPECT_EQ(Export("getMhCsv_en", {{"wellname", "顺北"}, {"checked", true}}),
              kBom + kWorkingHoursHeaderEn +
                  "顺北A,张工,完井,2024-03-06 08:00:00,2024-03-01 09:00:00,2024-03-05 10:00:00,3d5hrs\n");
    // Without beginTime the begin bound is the empty text, which D's empty begin time does not
    // exceed.
    EXPECT_EQ(Export("getMhCsv", {{"opuser", "320009"}, {"if_all", true}, {"endTime", "2024-02-02 12:00:00"}}),
              kBom + kWorkingHoursHeaderZh +
                  "塔河C,,完井,2024-03-04 08:00:00,2024-02-01 00:00:00,2024-02-02 00:00:00,1天\n"
                  "塔河E,Zhao,完井,,2024-01-01 00:00:00,,2天\n");
    EXPECT_EQ(Export("getMhCsv", {{"beginTime", "2023-01-01 00:00:00"}}), kBom + kWorkingHoursHeaderZh);
    EXPECT_EQ(Occurrences(Console(), "getMhCsv recv req end, use time: "), 3u);
    EXPECT_EQ(Occurrences(Console(), "getMhCsv_en recv req end, use time: "), 1u);
    EXPECT_EQ(LogText().find("err:"), std::string::npos) << LogText();
}

// With the table gone the page is an empty list with total 0 and the export is the bare header.
// The log must hold the statement together with its error; the ID in its ORDER BY settles ties
// between equal upload times.
TEST_F(WorkingHours, FailedQuery) {
    srv_.Exec("DROP TABLE analysis_result_mh;");
    EXPECT_EQ(Raw("getMh_en", {{"index", 1}, {"count", 10}}), R"({"data":[],"total":0})");
    EXPECT_EQ(Export("getMhCsv", {}), kBom + kWorkingHoursHeaderZh);
    const std::string log = LogText();
    EXPECT_NE(log.find("getMh_en query: SELECT [wellname],"), std::string::npos) << log;
    EXPECT_NE(log.find("ORDER BY [wellCreateTime] DESC, [ID] DESC  err: "), std::string::npos) << log;
    EXPECT_NE(log.find("getMhCsv query: SELECT "), std::string::npos) << log;
}

}  // namespace
}  // namespace vesk::test
