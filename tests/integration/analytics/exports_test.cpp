// What every create-first export of the analytics shares: the file before the query, the lines.
#include <filesystem>
#include <string>

#include "integration/analytics/analytics_fixture.hpp"

namespace vesk::test {
namespace {

// Pairs the path that is requested with the name that the console lines carry; the two differ for
// the fault rate exports.
struct Route {
    const char* route;
    const char* label;
};
const Route kExports[] = {
    {"getMsCsv", "getMsCsv"},
    {"getMsCsv_en", "getMsCsv_en"},
    {"exportfr", "getFaultRateCsv"},
    {"exportfr_en", "getFaultRateCsv_en"},
};

using CreateFirstExports = AnalyticsTest;

// Begin and end lines go to standard output, once per call, and must not reach the log file.
TEST_F(CreateFirstExports, LinesOnStandardOutputOnly) {
    srv_.Exec(
        "INSERT INTO mtbf_analysis_result (series_num, fault_cnt, total_worktime, mf, if_available) VALUES "
        "('A', 1, 2, 2, 0);");
    for (const Route& r : kExports) {
        Export(r.route, {});
        const std::string label = r.label;
        // The blank after the label keeps getMsCsv from also matching the lines of getMsCsv_en.
        EXPECT_EQ(Occurrences(Console(), label + " recv req begin "), 1u) << label;
        EXPECT_EQ(Occurrences(Console(), label + " recv req end, use time: 0 ms\n"), 1u) << label;
    }
    for (const char* label : {"getMs ", "getFaultRate "}) {
        // The fourth character tells the labels apart: 'M' in "getMs " and 'F' in "getFaultRate ",
        // whose route is getfr.
        Call(label[3] == 'M' ? "getMs" : "getfr", {{"index", 1}, {"count", 1}});
        EXPECT_EQ(Occurrences(Console(), std::string(label) + "recv req end, use time: 0 ms\n"), 1u) << label;
    }
    EXPECT_EQ(LogText().find("recv req"), std::string::npos);
}

TEST_F(CreateFirstExports, NoFileNoBodyNoEndLineNoQuery) {
    std::filesystem::remove_all(srv_.server().download_folder());
    // With the tables gone a query would leave an "err:" line, so its absence at the end proves
    // that the file is opened first.
    srv_.Exec("DROP TABLE mtbf_analysis_result; DROP TABLE fault_rate_analysis_result;");
    for (const Route& r : kExports) {
        const HttpReply reply = srv_.CallRaw(r.route, "{}");
        // The failure shows in the empty body alone; the status stays 200.
        EXPECT_EQ(reply.status, 200) << r.route;
        EXPECT_EQ(reply.body, "") << r.route;
        const std::string label = r.label;
        EXPECT_EQ(Occurrences(Console(), label + " recv req begin "), 1u) << label;
        EXPECT_EQ(Occurrences(Console(), label + " recv req end"), 0u) << label;
    }
    // One failed open for each of the four exports.
    EXPECT_EQ(Occurrences(Console(), "open " + srv_.server().download_folder().string()), 4u);
    EXPECT_EQ(LogText().find("err:"), std::string::npos);  // nothing was queried
}

}  // namespace
}  // namespace vesk::test
