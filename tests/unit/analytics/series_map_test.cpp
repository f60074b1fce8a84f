// The old-to-new series map of the merge settings.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "analytics/series_merge.hpp"

namespace vesk::analytics {
namespace {

std::map<std::string, std::string> Sorted(const SeriesMap& m) { return {m.begin(), m.end()}; }

TEST(SeriesMap, SplitsAtEveryCommaKeepingPiecesAsTheyAre) {
    struct Case {
        std::vector<model::msSetting> settings;
        std::map<std::string, std::string> map;
    };
    const Case cases[] = {
        {{}, {}},
        {{{1, "A,B", "N"}}, {{"A", "N"}, {"B", "N"}}},
        {{{1, "A, B", "N"}}, {{"A", "N"}, {" B", "N"}}},
        {{{1, "", "E"}}, {{"", "E"}}},
        {{{1, "A,,B,", "N"}}, {{"A", "N"}, {"", "N"}, {"B", "N"}}},
        {{{1, " a ", "N"}}, {{" a ", "N"}}},
        // A later setting wins; a new number that is also an old one is taken as it is.
        {{{1, "A", "N1"}, {2, "A,C", "N2"}}, {{"A", "N2"}, {"C", "N2"}}},
        {{{1, "A", "B"}, {2, "B", "C"}}, {{"A", "B"}, {"B", "C"}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Sorted(GetMsSeriesMapNewSeries(c.settings)), c.map)
            << (c.settings.empty() ? "" : c.settings.front().series_num);
    }
}

}  // namespace
}  // namespace vesk::analytics
