// The collector's loop over the two queues and the hourly tick, with an injected clock, choice
// and wait; requests reach it through the real server.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/deps.hpp"
#include "batteries/collector.hpp"
#include "support/route_server.hpp"

namespace vesk::batteries {
namespace {

using namespace std::chrono_literals;
using test::Occurrences;

class CollectorLoop : public ::testing::Test {
  protected:
    /// Options that record every pass.
    CollectorOptions Recording() {
        CollectorOptions options;
        options.in_pass = [this](Pass pass) { Record(pass); };
        return options;
    }
    void Record(Pass pass) {
        std::lock_guard lock(mu_);
        passes_.push_back(pass);
    }
    std::vector<Pass> Passes() {
        std::lock_guard lock(mu_);
        return passes_;
    }
    /// Runs the collector, recording its passes, on a task of its own with its start-up pass held
    /// while `during` runs; then lets it go on until it finds nothing to do, and stops it.
    void WithTheStartUpPassHeld(const std::function<void()>& during) {
        std::promise<void> held, release, idle;
        std::shared_future<void> released = release.get_future().share();
        CollectorOptions options;
        options.in_pass = [&, first = true](Pass pass) mutable {
            Record(pass);
            if (first) {
                first = false;
                held.set_value();
                released.wait();
            }
        };
        std::atomic<bool> idle_told = false;
        options.sleep = [&](std::stop_token stop, std::chrono::steady_clock::duration) {
            if (!idle_told.exchange(true)) idle.set_value();
            std::mutex m;
            std::condition_variable_any cv;
            std::unique_lock lock(m);
            cv.wait(lock, stop, [] { return false; });
        };
        Collector collector(app::BatteriesDeps(s_), server_.clock(), options);
        std::jthread task([&collector](std::stop_token stop) { collector.Run(stop); });

        held.get_future().wait();
        try {
            during();
        } catch (...) {
            release.set_value();  // let the collector go before the task is joined
            throw;
        }
        release.set_value();
        idle.get_future().wait();
        task.request_stop();
        task.join();
    }
    std::size_t Count(const std::string& part) const { return Occurrences(server_.Lines(), part); }
    nlohmann::json AddLife(const std::string& user, const std::string& token, const std::string& code,
                           const std::string& life) const {
        return server_.Call("add_b_life",
                            {{"opuser", user}, {"opuser_uuid", token}, {"b_code", code}, {"b_life", life}});
    }

    test::RouteServer server_{"batteries/writers"};
    shared::Services& s_ = server_.services();
    std::mutex mu_;
    std::vector<Pass> passes_;
};

constexpr Pass kFull = Pass::kFull;
constexpr Pass kRollUp = Pass::kRollUp;

TEST_F(CollectorLoop, OnePassPerMessage) {
    auto options = Recording();
    options.pick = [](std::size_t) { return std::size_t{0}; };  // the rated-life queue first
    Collector collector(app::BatteriesDeps(s_), server_.clock(), options);
    collector.Start();
    EXPECT_NE(server_.server().ConsoleText().find("battery collect begin\nbattery collect end\n"), std::string::npos);
    EXPECT_FALSE(collector.Step());

    s_.ch_battery_notify.Send(1);
    s_.ch_battery_notify.Send(1);
    EXPECT_TRUE(s_.ch_battery_info.Send());
    EXPECT_FALSE(s_.ch_battery_info.Send());  // run changes share the full pass waiting
    while (collector.Step()) {
    }
    EXPECT_EQ(Passes(), (std::vector<Pass>{kFull, kRollUp, kRollUp, kFull}));
    EXPECT_EQ(Count("battery collect end\n"), 4u);
    EXPECT_EQ(Count("battery collect begin\n"), 1u);
    EXPECT_EQ(s_.ch_battery_notify.Size() + s_.ch_battery_info.Size(), 0u);
}

TEST_F(CollectorLoop, ChoosesAmongTheReadySources) {
    std::vector<std::size_t> offered;
    auto options = Recording();
    options.pick = [&offered](std::size_t n) {
        offered.push_back(n);
        return n - 1;  // the last ready: the tick, then the run messages
    };
    Collector collector(app::BatteriesDeps(s_), server_.clock(), options);
    collector.Start();
    s_.ch_battery_notify.Send(1);
    s_.ch_battery_info.Send();
    server_.clock().Advance(1h);

    ASSERT_TRUE(collector.Step());  // the tick
    EXPECT_EQ(s_.ch_battery_notify.Size() + s_.ch_battery_info.Size(), 2u);
    ASSERT_TRUE(collector.Step());  // the run message
    EXPECT_EQ(s_.ch_battery_info.Size(), 0u);
    ASSERT_TRUE(collector.Step());  // the only one left: no choice
    EXPECT_FALSE(collector.Step());
    EXPECT_EQ(offered, (std::vector<std::size_t>{3, 2}));
    EXPECT_EQ(Passes(), (std::vector<Pass>{kFull, kFull, kFull, kRollUp}));
}

TEST_F(CollectorLoop, HourlyTickHoldsAtMostOne) {
    auto options = Recording();
    bool first = true;
    options.in_pass = [&](Pass pass) {
        passes_.push_back(pass);
        if (first) server_.clock().Advance(150min);  // the start-up pass outlasts two periods
        first = false;
    };
    Collector collector(app::BatteriesDeps(s_), server_.clock(), options);
    collector.Start();
    EXPECT_TRUE(collector.Step());   // the waiting tick, at once
    EXPECT_FALSE(collector.Step());  // and only one
    server_.clock().Advance(29min);
    EXPECT_FALSE(collector.Step());
    server_.clock().Advance(1min);  // three hours after the start
    EXPECT_TRUE(collector.Step());
    EXPECT_FALSE(collector.Step());
    EXPECT_EQ(passes_, (std::vector<Pass>{kFull, kFull, kFull}));

    // Without a pass to delay it the first tick comes one period after the start.
    Collector fresh(app::BatteriesDeps(s_), server_.clock());
    fresh.Start();
    server_.clock().Advance(59min);
    EXPECT_FALSE(fresh.Step());
    server_.clock().Advance(1min);
    EXPECT_TRUE(fresh.Step());
}

TEST_F(CollectorLoop, RatedLifeChangesDuringAFullPassEachGetARollUp) {
    // A change record of an unregistered well: every run-collector pass logs it.
    server_.Exec(
        "INSERT INTO BATTERYRECORD ([6700], [6703], [6704], [6705], [6707], [6711]) VALUES "
        "('W9', '2024-07-01 08:00:00', 'S1', 'I1', 'A', NULL);"
        "INSERT INTO analysis_battery_well (wellname, b_code, bt, et, use_t, op_flag) VALUES "
        "('W8', 'A', '2024-07-01 08:00:00', '', 10, 1);");
    const std::string token = server_.Session("mgr_wb", "部门经理");

    WithTheStartUpPassHeld([&] {
        for (const char* life : {"100", "120", "150"}) {
            EXPECT_EQ(AddLife("mgr_wb", token, "A", life), (nlohmann::json{{"r", 0}}));
        }
    });

    EXPECT_EQ(Passes(), (std::vector<Pass>{kFull, kRollUp, kRollUp, kRollUp}));
    EXPECT_EQ(Count("battery collect begin\n"), 1u);
    EXPECT_EQ(Count("battery collect end\n"), 4u);
    EXPECT_EQ(Count("no wellname:W9"), 1u);
    EXPECT_EQ(server_.Rows("SELECT battery_code, use_t, remaining_t, b_life FROM analysis_battery"),
              (std::vector<std::vector<std::string>>{{"A", "10.0", "140.0", "150.00"}}));
}

TEST_F(CollectorLoop, AFullRatedLifeQueueNeverHoldsTheSender) {
    server_.Exec(
        "INSERT INTO analysis_battery_well (wellname, b_code, bt, et, use_t, op_flag) VALUES "
        "('W8', 'A', '2024-07-01 08:00:00', '', 10, 1);");
    const std::string token = server_.Session("mgr_wb", "部门经理");
    for (int i = 0; i < 100; ++i) s_.ch_battery_notify.Send(1);

    // The answer comes at once: its message merges into the roll-ups already waiting, and the
    // first of them reads the new rated life.
    EXPECT_EQ(AddLife("mgr_wb", token, "A", "100"), (nlohmann::json{{"r", 0}}));
    EXPECT_EQ(s_.ch_battery_notify.Size(), 100u);
    Collector collector(app::BatteriesDeps(s_), server_.clock(), Recording());
    ASSERT_TRUE(collector.Step());
    EXPECT_EQ(Passes(), std::vector<Pass>{kRollUp});
    EXPECT_EQ(s_.ch_battery_notify.Size(), 99u);
    EXPECT_EQ(server_.Rows("SELECT battery_code, use_t, remaining_t, b_life FROM analysis_battery"),
              (std::vector<std::vector<std::string>>{{"A", "10.0", "90.0", "100.00"}}));
}

TEST_F(CollectorLoop, RunChangesDuringAPassAnswerAtOnceAndShareTheNextFullPass) {
    // Ten wells Q0 to Q9, each with a collector run C and a user run U.
    std::string seed;
    for (int w = 0; w < 10; ++w) {
        for (const char* run : {"'C', 0", "'U', 1"}) {
            seed += "INSERT INTO analysis_battery_well (wellname, bt, et, use_t, b_code, op_flag) VALUES ('Q" +
                    std::to_string(w) + "', '2024-07-01 08:00:00', '2024-07-02 08:00:00', 5, " + run + ");";
        }
    }
    server_.Exec(seed);
    std::map<std::string, std::int64_t> id_of;  // by well and code
    for (const auto& row : server_.Rows("SELECT wellname, b_code, ID FROM analysis_battery_well")) {
        id_of[row[0] + row[1]] = std::stoll(row[2]);
    }
    const std::string token = server_.Session("op", "部门成员");

    WithTheStartUpPassHeld([&] {
        // 1,000 changes from four clients, 100 a well: its collector run changed, its user run
        // removed and 98 runs added, all of code A and 1 hour.
        std::vector<std::thread> clients;
        for (int c = 0; c < 4; ++c) {
            clients.emplace_back([&, c] {
                for (int i = c; i < 1000; i += 4) {
                    const std::string well = "Q" + std::to_string(i % 10);
                    nlohmann::json body = {{"opuser", "op"},   {"opuser_uuid", token},
                                           {"wellname", well}, {"b_code", "A"},
                                           {"uset", 1},        {"bt", ""},
                                           {"et", ""}};
                    std::string route = "add_nb_his";
                    if (i < 10) {
                        route = "update_nb_his";
                        body["id"] = id_of.at(well + "C");
                    } else if (i < 20) {
                        route = "remove_nb_his";
                        body["id"] = id_of.at(well + "U");
                    }
                    const auto reply = server_.CallRaw(route, body.dump());
                    EXPECT_EQ(reply.body, R"({"r":0})") << route << " " << well;
                }
            });
        }
        for (auto& client : clients) client.join();
    });

    // After the held pass, one full pass for all of them.
    EXPECT_EQ(Passes(), (std::vector<Pass>{kFull, kFull}));
    EXPECT_EQ(Count("battery collect end\n"), 2u);
    // Every change stands, and the totals count them: 98 added and one changed run a well.
    EXPECT_EQ(server_.Rows("SELECT op_flag, COUNT(*) FROM analysis_battery_well GROUP BY op_flag ORDER BY op_flag"),
              (std::vector<std::vector<std::string>>{{"1", "990"}, {"2", "10"}}));
    EXPECT_EQ(server_.Rows("SELECT battery_code, use_t FROM analysis_battery"),
              (std::vector<std::vector<std::string>>{{"A", "990.0"}}));
}

}  // namespace
}  // namespace vesk::batteries
