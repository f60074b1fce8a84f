// Many clients at once paging a well (each request connects to the well's database and closes it
// again) and listing wells on the main pool, for a bounded while: every answer complete.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "integration/wells/well_data_fixture.hpp"

namespace vesk::test {
namespace {

using nlohmann::json;

// 200 rows of code 1, one a second, the value being the row's number.
const std::string k200Rows =
    "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 199) "
    "INSERT INTO DECODETABLE ([4301],[4303],[4304],[4305],[4306],[4307],[4311]) "
    "SELECT 'N-1', 1000, strftime('%Y-%m-%d %H:%M:%S', '2024-03-07 10:00:00', '+' || i || ' seconds'), "
    "1, i, 0.5, 0 FROM n;";

class Stress : public WellDataTest {};

TEST_F(Stress, SixtyFourClientsPagingAndReconnecting) {
    if (test::OnTds())
        GTEST_SKIP() << "SQLite backend: its connections under load (rows made by SQLite's own statements)";
    AddWell("busy", "BUSY", k200Rows);
    constexpr int kClients = 64;
    constexpr int kCount = 7;
    // The run's length only bounds the work; nothing is asserted about time.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    std::atomic<int> answers{0};
    std::atomic<int> wrong{0};
    std::vector<std::string> first_wrong(kClients);
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            for (int n = 0; n == 0 || std::chrono::steady_clock::now() < until; ++n) {
                std::string problem;
                if ((n + c) % 4 == 3) {
                    const HttpReply reply = Post("getWell", json::object());
                    if (reply.status != 200 || json::parse(reply.body, nullptr, false).is_discarded()) {
                        problem = "getWell: " + std::to_string(reply.status) + " " + reply.body;
                    }
                } else {
                    const int index = 1 + (n * 13 + c) % 29;  // pages 1 to 29, the last one partial
                    const HttpReply reply =
                        Post("getWellHistory", {{"id", "busy"}, {"index", index}, {"count", kCount}});
                    const json page = json::parse(reply.body, nullptr, false);
                    const int first = 199 - (index - 1) * kCount;
                    const int rows = std::min(kCount, first + 1);
                    bool ok = reply.status == 200 && !page.is_discarded() && page["total"] == 200 &&
                              page["data"].is_array() && static_cast<int>(page["data"].size()) == rows;
                    for (int r = 0; ok && r < rows; ++r) {
                        ok = page["data"][r]["decodevalue"] == std::to_string(first - r) + ".00";
                    }
                    if (!ok) problem = "page " + std::to_string(index) + ": " + reply.body;
                }
                ++answers;
                if (!problem.empty() && wrong++ == 0) first_wrong[c] = problem;
            }
        });
    }
    for (auto& t : clients) t.join();
    EXPECT_GE(answers.load(), kClients);
    EXPECT_EQ(wrong.load(), 0);
    for (const auto& problem : first_wrong) EXPECT_EQ(problem, "");
}

}  // namespace
}  // namespace vesk::test
