// What the temperature-interval, working-hours and construction-log exports answer when their
// file cannot be made or completed.
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "integration/analytics/analytics_fixture.hpp"
#include "shared/services.hpp"

namespace vesk::test {
namespace {

using TsMhExports = AnalyticsTest;

/// INSERT statements of `n` rows, at most 500 a statement.
std::string Inserts(const std::string& head, const std::string& row, int n) {
    std::string sql;
    for (int i = 0; i < n; ++i) {
        // Every 500th row opens a new statement and the others go on with a comma, so 1500 rows
        // give three statements. SQL Server takes at most 1000 rows in one VALUES list, and 500
        // stays below that.
        sql += (i % 500 == 0 ? (i == 0 ? "" : ";") + head + " VALUES " : ",") + row;
    }
    return sql + ";";
}

TEST_F(TsMhExports, CreateFirstWithoutTheDownloadFolder) {
    std::filesystem::remove_all(srv_.server().download_folder());
    for (const char* route : {"exportts", "exportts_en", "getMhCsv", "getMhCsv_en"}) {
        // When the file cannot be created the answer is 200 with an empty body, not a JSON object
        // with an empty fileId as in the next test.
        const HttpReply reply = srv_.CallRaw(route, "{}");
        EXPECT_EQ(reply.status, 200) << route;
        EXPECT_EQ(reply.body, "") << route;
    }
    // The request stops before its end line. The blank at the end of each label keeps the plain
    // name from matching the lines of the _en route.
    for (const char* label : {"getTsCsv ", "getTsCsv_en ", "getMhCsv ", "getMhCsv_en "}) {
        EXPECT_EQ(Occurrences(Console(), std::string(label) + "recv req begin"), 1u) << label;
        EXPECT_EQ(Occurrences(Console(), std::string(label) + "recv req end"), 0u) << label;
    }
    // Each of the four routes reports its failed open once, on the console; the log gets no error
    // line.
    EXPECT_EQ(Occurrences(Console(), "open " + srv_.server().download_folder().string()), 4u) << Console();
    EXPECT_EQ(LogText().find("err:"), std::string::npos) << LogText();
}

TEST_F(TsMhExports, AFileThatCannotBeCompletedIsNotNamed) {
    srv_.Exec(
        Inserts("INSERT INTO temp_analysis_result (wellname, series_num, instrument_id, temp_section, "
                "work_time, bt, seconds, if_available)",
                "('W1', 'S-100', 'I-1', '20~40', '1小时', '2024-03-07 09:05:01', 3600, 0)", 1500));
    srv_.Exec(
        Inserts("INSERT INTO analysis_result_mh (wellname, wellCreateTime, welloper, state, wellBeginTime, "
                "wellEndTime, wellWorkTime, if_available, service_type)",
                "('W1', '2024-03-07 09:05:01', 'Zhang', '完井', '2024-03-01 09:00:00', '2024-03-05 10:00:00', "
                "'3天5小时', 0, 0)",
                1000));
    srv_.services().well_names.Set("W1", "W1");
    // The records for getMhSCsv go into a database made for the well W1, not into the main one
    // that holds the rows of the other two exports.
    ExecSqlite(srv_.server().db().CreateWell("W1"),
               Inserts("INSERT INTO EQUIPMENTRECORDS ([5200], [5202], [5203], [5219], [5204])",
                       "('W1', 'Zhang', '钻进', '2024-03-07 09:05:01', 'a note of the day')", 1500));

    // Files may not grow past 64 KiB (the exports are larger): writes fail with EFBIG, not the signal.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    // The limit holds for the whole process, so the old one is kept to be put back before other
    // files are written.
    rlimit old_limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    rlimit limit = old_limit;
    // Only the soft limit is lowered; with the hard one untouched, the process may raise it again.
    // A line of exportts takes 50 bytes here, so 1500 rows make 75000 bytes, more than the 65536
    // allowed, while 1000 rows would fit and nothing would fail.
    limit.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    // The answers are only collected here. They are checked once the limit and the signal handler
    // are back in place.
    std::string answers;
    for (const char* route : {"exportts", "getMhCsv", "getMhSCsv"}) {
        answers += Raw(route, {{"wellname", "W1"}});
    }
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_EQ(answers, R"({"fileId":""}{"fileId":""}{"fileId":""})");
    const std::string log = LogText();
    for (const char* label : {"getTsCsv", "getMhCsv", "getMhSCsv"}) {
        EXPECT_NE(log.find(std::string(label) + " write err: "), std::string::npos) << label << "\n" << log;
        // Unlike a file that could not be created, one that could not be completed still lets the
        // request reach its end line.
        EXPECT_EQ(Occurrences(Console(), std::string(label) + " recv req end"), 1u) << label;
    }
    // The part already written must be removed, not left behind in the folder.
    EXPECT_TRUE(std::filesystem::is_empty(srv_.server().download_folder()));

    // Without the limit the same exports are written whole.
    EXPECT_EQ(Occurrences(Export("exportts", {{"wellname", "W1"}}), "\n"), 1501u);
    // One line for the header and one for each row: 1000 here, 1500 in the other two.
    EXPECT_EQ(Occurrences(Export("getMhCsv", {{"wellname", "W1"}}), "\n"), 1001u);
    EXPECT_EQ(Occurrences(Export("getMhSCsv", {{"wellname", "W1"}}), "\n"), 1501u);
}

}  // namespace
}  // namespace vesk::test
