// Fault-rate entries: depth parsing, merging, footage and the rate's rounding and form.
#include "analytics/fault_rate.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vesk::analytics {
namespace {

// The whole text must be a number: blanks, units, a second sign, infinities and values too large
// for a double all give 0. One leading plus is accepted.
TEST(FaultRateRules, DepthIsAFiniteNumberOrZero) {
    struct Case {
        const char* text;
        double metres;
    };
    const Case cases[] = {
        {"12345.6", 12345.6}, {"+5", 5},  {"-3.5", -3.5}, {"1e3", 1000}, {"0.001", 0.001}, {"", 0},
        {"abc", 0},           {" 5", 0},  {"5 ", 0},      {"5m", 0},     {"inf", 0},       {"nan", 0},
        {"1e999", 0},         {"+-5", 0}, {"++5", 0},     {"+", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseDepth(c.text), c.metres) << c.text;
}

// Footage is metres / 10000 and the rate is faults x 10000 / metres. For 3 faults over 12345.6 m
// that is 1.2346 and 2.43, which the page shortens to 2.4. One fault over 250000 m gives 0.04,
// which the page shows as 0. Without positive metres both texts are a plain "0"; a negative fault
// count leaves the footage but makes the rate 0.
TEST(FaultRateRules, FootageAndRateOnThePageAndInTheExport) {
    struct Case {
        std::int32_t faults;
        double metres;
        const char* footage;
        const char* page;
        const char* exported;
    };
    const Case cases[] = {
        {3, 12345.6, "1.2346", "2.4", "2.43"},
        {7, 35000, "3.5000", "2", "2"},
        {1, 200000, "20.0000", "0.1", "0.05"},
        {1, 250000, "25.0000", "0", "0.04"},
        {0, 5000, "0.5000", "0", "0"},
        {1, 0.001, "0.0000", "1e+07", "1e+07"},
        {12345678, 100000, "10.0000", "1.2345678e+06", "1.2345678e+06"},
        {3, 15000, "1.5000", "2", "2"},
        {2, 0, "0", "0", "0"},
        {2, -10, "0", "0", "0"},
        {-1, 10000, "1.0000", "0", "0"},
        {1, 30000, "3.0000", "0.3", "0.3333"},
        // faults x 10000 is formed in 64 bits: no wrap past 214748 faults.
        {300000, 10000, "1.0000", "300000", "300000"},
    };
    for (const auto& c : cases) {
        for (const bool page : {true, false}) {
            model::faultRate entry;
            entry.repairCnt = c.faults;
            entry.tfootage = c.metres;
            SetFootageAndRate(entry, page ? kPageRate : kExportRate);
            EXPECT_EQ(entry.total_footage, c.footage) << c.faults << " over " << c.metres;
            EXPECT_EQ(entry.rate, page ? c.page : c.exported) << c.faults << " over " << c.metres << " page " << page;
        }
    }
}

// The filter looks at the stored number, before the map applies: "A1" finds just the first row,
// yet its entry is called N. A stored N that is not mapped stays apart from the group renamed to
// N, so "N" finds only the row with 4 faults. A depth that cannot be read adds 0 metres, but its
// fault still counts.
TEST(FaultRateRules, FilterOnStoredSeriesThenMerge) {
    const std::vector<FaultRateRow> rows = {
        {"A1", 2, "10000"}, {"B", 1, "x"}, {"A2", 1, "5000"}, {"N", 4, "1"}, {"A3", 1, ""}};
    const SeriesMap map = {{"A1", "N"}, {"A2", "N"}};
    struct Case {
        const char* filter;
        std::vector<std::string> entries;  // series:faults:metres
    };
    const Case cases[] = {
        {"", {"N:3:15000", "B:1:0", "N:4:1", "A3:1:0"}},
        {"A1", {"N:2:10000"}},
        {"A", {"N:3:15000", "A3:1:0"}},
        {"N", {"N:4:1"}},
        {"Z", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> got;
        for (const auto& e : CollectFaultRates(rows, c.filter, map)) {
            got.push_back(e.series + ":" + std::to_string(e.repairCnt) + ":" + std::to_string(int(e.tfootage)));
        }
        EXPECT_EQ(got, c.entries) << c.filter;
    }
}

}  // namespace
}  // namespace vesk::analytics
