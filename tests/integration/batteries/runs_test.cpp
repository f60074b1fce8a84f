// Battery runs through the real server: the three changes with their checks, removal marks and
// the passes they ask for, the two run lists and the replacement advice.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/deps.hpp"
#include "batteries/collector.hpp"
#include "support/route_server.hpp"

namespace vesk::batteries {
namespace {

using nlohmann::json;
using test::Occurrences;
using Table = std::vector<std::vector<std::string>>;

class BatteryRuns : public ::testing::Test {
  protected:
    std::size_t Count(const std::string& part) const { return Occurrences(server_.Lines(), part); }
    std::size_t Messages() const { return s_.ch_battery_info.Size(); }
    /// Takes the full pass waiting for the changes, if one waits.
    bool Waiting() { return s_.ch_battery_info.TryReceive(); }
    json Add(const std::string& bt, const std::string& et, float uset = 1, const std::string& code = "N1") {
        return server_.Call("add_nb_his", {{"opuser", "op"},
                                           {"opuser_uuid", token_},
                                           {"wellname", "WN"},
                                           {"sid", "S9"},
                                           {"iid", "I9"},
                                           {"b_id", "ID9"},
                                           {"b_code", code},
                                           {"uset", uset},
                                           {"action", 3},
                                           {"bt", bt},
                                           {"et", et}});
    }
    json Update(std::int64_t id, const std::string& bt, const std::string& et, float uset = 2,
                const std::string& token = {}) {
        return server_.Call("update_nb_his", {{"opuser", "op"},
                                              {"opuser_uuid", token.empty() ? token_ : token},
                                              {"id", id},
                                              {"wellname", "WU"},
                                              {"sid", "SU"},
                                              {"iid", "IU"},
                                              {"b_code", "NU"},
                                              {"uset", uset},
                                              {"bt", bt},
                                              {"et", et}});
    }
    json Remove(std::int64_t id, const std::string& token = {}) {
        return server_.Call("remove_nb_his",
                            {{"opuser", "op"}, {"opuser_uuid", token.empty() ? token_ : token}, {"id", id}});
    }
    Table Runs(const std::string& where = "1=1") const {
        return server_.Rows(
            "SELECT ID, wellname, sid, iid, b_code, bt, et, use_t, op_flag FROM analysis_battery_well "
            "WHERE " +
            where + " ORDER BY ID");
    }

    test::RouteServer server_{"batteries/runs"};
    shared::Services& s_ = server_.services();
    std::string token_ = server_.Session("op", "部门成员");
};

TEST_F(BatteryRuns, AddChecksTimesAndStoresDashedDates) {
    const struct {
        const char* bt;
        const char* et;
        int r;
    } cases[] = {
        {"2024-07-01 00:00:00", "", 1},  // an open run is refused
        {"2024-07-02 00:00:00", "2024-07-01 00:00:00", 1},
        {"", "", 0},
        {"", "2024-07-01 00:00:00", 0},
        {"2024-07-01 00:00:00", "2024-07-01 00:00:00", 0},
        {"2024/07/01 00:00:00", "2024/07/02 00:00:00", 0},
    };
    for (const auto& c : cases) {
        const auto ends = Count("add_nb_his recv req end");
        const auto rows = Runs().size();
        EXPECT_EQ(Add(c.bt, c.et), (json{{"r", c.r}})) << c.bt << " " << c.et;
        EXPECT_EQ(Runs().size(), rows + (c.r == 0 ? 1 : 0)) << c.bt;
        // An added run asks for a full pass.
        EXPECT_EQ(Waiting(), c.r == 0) << c.bt;
        EXPECT_EQ(Count("add_nb_his recv req end"), ends + (c.r == 0 ? 1 : 0)) << c.bt;
    }
    EXPECT_EQ(Count("add_nb_his recv req begin"), 6u);
    const auto added = Runs("wellname = 'WN'");
    ASSERT_EQ(added.size(), 4u);
    EXPECT_EQ(added.back(), (std::vector<std::string>{added.back()[0], "WN", "S9", "I9", "N1", "2024-07-01 00:00:00",
                                                      "2024-07-02 00:00:00", "1.0", "1"}));
    // Listed with "-" dates like every other run.
    const auto listed = server_.Call("get_nb_his", {{"opuser", "op"}, {"b_code", "N1"}});
    bool found = false;
    for (const auto& run : listed["data"]) {
        if (run["id"].get<std::int64_t>() == std::stoll(added.back()[0])) {
            found = true;
            EXPECT_EQ(run["bt"], "2024-07-01");
            EXPECT_EQ(run["et"], "2024-07-02");
        }
    }
    EXPECT_TRUE(found) << listed;

    // 12.3 hours are stored as 12.3, not as the widened 32-bit value.
    EXPECT_EQ(Add("", "", 12.3f, "N2"), (json{{"r", 0}}));
    EXPECT_EQ(server_.Rows("SELECT use_t FROM analysis_battery_well WHERE b_code = 'N2'"), (Table{{"12.3"}}));
    EXPECT_NE(server_.CallRaw("get_nb_his", R"({"b_code":"N2"})").body.find(R"("uset":12.3,)"), std::string::npos);
}

TEST_F(BatteryRuns, UpdateComparesBeforeReplacingSlashes) {
    const std::int64_t id = 1;  // WA's collector run of K1
    // "/" sorts after "-": a slash begin is greater than a dash end of the same year.
    EXPECT_EQ(Update(id, "2024/07/01 00:00:00", "2024-07-02 00:00:00"), (json{{"r", 1}}));
    EXPECT_EQ(Runs("ID = 1")[0][8], "0");
    EXPECT_EQ(Update(id, "2024/07/01 00:00:00", "2024/07/02 00:00:00", 6.1f), (json{{"r", 0}}));
    EXPECT_EQ(Runs("ID = 1"),
              (Table{{"1", "WU", "SU", "IU", "NU", "2024-07-01 00:00:00", "2024-07-02 00:00:00", "6.1", "1"}}));
    // The collector run's mark stands beside the row that became the user's.
    EXPECT_EQ(Runs("op_flag = 2 AND b_code = 'K1'"),
              (Table{{"6", "WA", "S1", "I1", "K1", "2024-07-03 08:00:00", "2024-07-04 08:00:00", "10.0", "2"}}));
    EXPECT_EQ(Count("update_nb_his recv req end"), 1u);

    // An ID that no row has, or a removal mark's, changes nothing and asks for no pass.
    const auto before = Runs();
    EXPECT_EQ(Update(999, "", ""), (json{{"r", 0}}));
    EXPECT_EQ(Update(4, "", ""), (json{{"r", 0}}));
    EXPECT_EQ(Runs(), before);

    // One full pass for the change that was made.
    std::vector<Pass> passes;
    CollectorOptions options;
    options.in_pass = [&passes](Pass pass) { passes.push_back(pass); };
    Collector collector(app::BatteriesDeps(s_), server_.clock(), options);
    while (collector.Step()) {
    }
    EXPECT_EQ(passes, std::vector<Pass>{Pass::kFull});
}

TEST_F(BatteryRuns, RemoveMarksACollectorRunAndDeletesAUserRun) {
    const struct {
        std::int64_t id;
        const char* op_flag;  ///< of the row left with that ID; nullptr when none is left
        bool pass;            ///< whether a full pass is asked for
    } cases[] = {
        {1, "2", true},       // WA's collector run of K1 stays as its mark
        {2, nullptr, true},   // WB's user run of K1 is gone
        {2, nullptr, false},  // nothing left to remove: no pass
        {4, "2", false},      // a mark counts as no row
        {999, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Remove(c.id), (json{{"r", 0}}));
        const auto left = Runs("ID = " + std::to_string(c.id));
        EXPECT_EQ(left.size(), c.op_flag ? 1u : 0u);
        if (!left.empty() && c.op_flag) {
            EXPECT_EQ(left[0][8], c.op_flag);
        }
        EXPECT_EQ(Waiting(), c.pass);
    }
    EXPECT_EQ(Count("remove_nb_his recv req end"), 5u);
    EXPECT_EQ(server_.Call("get_nb_his", {{"b_code", "K1"}})["data"], nullptr);
}

TEST_F(BatteryRuns, ChangesNeedTheSessionToken) {
    const std::string other = server_.Session("other", "部门成员");
    const auto before = Runs();
    for (const std::string& token : {other, std::string("wrong")}) {
        EXPECT_EQ(server_.Call("add_nb_his", {{"opuser", "op"}, {"opuser_uuid", token}}), (json{{"r", -1}}));
        EXPECT_EQ(Update(1, "", "", 2, token), (json{{"r", -1}}));
        EXPECT_EQ(Remove(1, token), (json{{"r", -1}}));
    }
    EXPECT_EQ(server_.Call("add_nb_his", {{"opuser", "nobody"}}), (json{{"r", -1}}));
    EXPECT_EQ(Runs(), before);
    EXPECT_EQ(Messages(), 0u);
    for (const char* route : {"add_nb_his", "update_nb_his", "remove_nb_his"}) {
        EXPECT_EQ(Count(std::string(route) + " recv req begin"), route == std::string("add_nb_his") ? 3u : 2u);
        EXPECT_EQ(Count(std::string(route) + " recv req end"), 0u) << route;
    }
}

TEST_F(BatteryRuns, FailedStatementsAnswerNothing) {
    if (test::OnTds()) GTEST_SKIP() << "SQLite backend: the failure comes from a SQLite trigger";
    server_.Exec(
        "CREATE TRIGGER refuse_insert BEFORE INSERT ON analysis_battery_well BEGIN SELECT RAISE(ABORT, 'no insert'); "
        "END;"
        "CREATE TRIGGER refuse_update BEFORE UPDATE ON analysis_battery_well BEGIN SELECT RAISE(ABORT, 'no update'); "
        "END;");
    const auto before = Runs();
    EXPECT_EQ(server_.CallRaw("add_nb_his", json{{"opuser", "op"}, {"opuser_uuid", token_}}.dump()).body, "");
    EXPECT_EQ(server_.CallRaw("update_nb_his", json{{"opuser", "op"}, {"opuser_uuid", token_}, {"id", 1}}.dump()).body,
              "");
    EXPECT_EQ(server_.CallRaw("remove_nb_his", json{{"opuser", "op"}, {"opuser_uuid", token_}, {"id", 1}}.dump()).body,
              "");
    EXPECT_EQ(Runs(), before);
    EXPECT_EQ(Messages(), 0u);
    const std::string lines = server_.Lines();
    for (const char* route : {"add_nb_his", "update_nb_his", "remove_nb_his"}) {
        EXPECT_NE(lines.find(std::string(route) + " exec Error"), std::string::npos) << route;
        EXPECT_EQ(Count(std::string(route) + " recv req end"), 0u) << route;
    }
    EXPECT_NE(lines.find("no insert"), std::string::npos);
}

TEST_F(BatteryRuns, RunsOfOneBattery) {
    const auto ids = [](const json& resp) {
        std::vector<std::int64_t> out;
        if (resp["data"].is_null()) return out;
        for (const auto& run : resp["data"]) out.push_back(run["id"].get<std::int64_t>());
        return out;
    };
    const auto all = server_.Call("get_nb_his", {{"opuser", "op"}, {"b_code", "K1"}});
    EXPECT_EQ(all, json::parse(R"({"data":[
        {"id":2,"wellname":"WB","sid":"S2","iid":"I2","b_id":"","b_code":"K1","uset":20,"action":"",
         "bt":"2024-07-05","et":"2024-07-06","flag":1},
        {"id":1,"wellname":"WA","sid":"S1","iid":"I1","b_id":"","b_code":"K1","uset":10,"action":"",
         "bt":"2024-07-03","et":"2024-07-04","flag":0}],"total":0})"));
    // The restricted account sees the runs of the wells that the register gives its account.
    EXPECT_EQ(ids(server_.Call("get_nb_his", {{"opuser", "VO_acount"}, {"b_code", "K1"}})),
              (std::vector<std::int64_t>{1}));
    EXPECT_EQ(server_.Call("get_nb_his", {{"opuser", "VO_acount"}, {"b_code", "K2"}}),
              (json{{"data", nullptr}, {"total", 0}}));
    EXPECT_EQ(ids(server_.Call("get_nb_his", {{"b_code", "K2"}})), (std::vector<std::int64_t>{3}));
    // Exact codes only, never a mark.
    EXPECT_EQ(server_.Call("get_nb_his", {{"b_code", "K"}})["data"], nullptr);
    EXPECT_EQ(server_.Call("get_nb_his", {{"b_code", "K3"}})["data"], nullptr);

    EXPECT_EQ(server_.CallRaw("get_nb_his", R"({"opuser":"op"})").body, "");
    EXPECT_NE(server_.Lines().find("get_nb_his param is null"), std::string::npos);
    EXPECT_EQ(Count("get_nb_his recv req begin"), 7u);
    EXPECT_EQ(Count("get_nb_his recv req end"), 6u);
}

TEST_F(BatteryRuns, PagedRunsOfAllWells) {
    const auto page = [&](json body) {
        const auto resp = server_.Call("get_nb_his_ex", body);
        std::vector<std::int64_t> ids;
        if (!resp["data"].is_null()) {
            for (const auto& run : resp["data"]) ids.push_back(run["id"].get<std::int64_t>());
        }
        return std::make_pair(ids, resp["total"].get<std::int64_t>());
    };
    using Page = std::pair<std::vector<std::int64_t>, std::int64_t>;
    EXPECT_EQ(page({{"index", 1}, {"count", 10}}), (Page{{5, 2, 1, 3}, 4}));  // newest begin first, no mark
    EXPECT_EQ(page({{"index", 2}, {"count", 2}}), (Page{{1, 3}, 4}));
    EXPECT_EQ(page({{"index", 1}, {"count", 0}}), (Page{{}, 4}));
    EXPECT_EQ(page({{"opuser", "VO_acount"}, {"index", 1}, {"count", 10}}), (Page{{5, 1, 3}, 3}));  // own column
    EXPECT_EQ(page({{"wellname", "WB"}, {"index", 1}, {"count", 10}}), (Page{{2, 3}, 2}));
    EXPECT_EQ(page({{"checked", true}, {"index", 1}, {"count", 10}}), (Page{{5, 1}, 2}));
    EXPECT_EQ(page({{"wellname", "W"}, {"index", 1}, {"count", 10}}), (Page{{}, 0}));
    EXPECT_EQ(server_.Call("get_nb_his_ex", {{"index", 1}, {"count", 1}})["data"][0]["bt"], "2024-07-06");

    EXPECT_EQ(server_.CallRaw("get_nb_his_ex", R"({"index":0,"count":2})").body, "");
    EXPECT_NE(server_.Lines().find("get_nb_his_ex Query Error"), std::string::npos);
    EXPECT_EQ(Count("get_nb_his_ex recv req end"), 8u);

    const auto en = server_.server().Call("POST", "/veskora/get_nb_his_en", R"({"b_code":"K1"})");
    EXPECT_EQ(en.status, 200);
    EXPECT_EQ(en.body, "");
    EXPECT_EQ(Count("get_nb_his_en"), 0u);
}

TEST_F(BatteryRuns, ReplacementAdvice) {
    const auto advice = [&](json body) { return server_.Call("get_well_nb", body); };
    const auto entry = [](const char* code, float uset, const char* action) {
        return json{{"id", 0},      {"wellname", ""},   {"sid", ""}, {"iid", ""}, {"b_id", ""}, {"b_code", code},
                    {"uset", uset}, {"action", action}, {"bt", ""},  {"et", ""},  {"flag", 0}};
    };
    // 600 hours exactly: no advice; above 600 once: advice kept though a later row is lower; no
    // totals yet: 0 hours. The mark K3 is no code of WA.
    EXPECT_EQ(advice({{"wellname", "WA"}, {"index", 5}, {"count", 1}}),
              (json{{"data", {entry("K1", 600, ""), entry("K4", 5, "建议更换电池")}}, {"total", 0}}));
    EXPECT_EQ(advice({{"wellname", "WB"}}), (json{{"data", {entry("K1", 600, ""), entry("K2", 0, "")}}, {"total", 0}}));
    EXPECT_EQ(advice({{"wellname", "WZ"}}), json::parse(R"({"data":[],"total":0})"));
    EXPECT_EQ(advice({{"wellname", "WB"}, {"checked", true}}), json::parse(R"({"data":[],"total":0})"));
    EXPECT_EQ(advice({{"opuser", "VO_acount"}})["data"].size(), 3u);  // K1, K2, K4 by the runs' own column
    EXPECT_EQ(Count("get_well_nb recv req end"), 5u);
}

TEST_F(BatteryRuns, ReplacementAdviceOfCodesWithoutReadableTotals) {
    const auto entry = [](const char* code, float uset, const char* action) {
        return json{{"id", 0},      {"wellname", ""},   {"sid", ""}, {"iid", ""}, {"b_id", ""}, {"b_code", code},
                    {"uset", uset}, {"action", action}, {"bt", ""},  {"et", ""},  {"flag", 0}};
    };
    // A run without a code is logged and left out; a totals row without hours is passed over and
    // keeps the advice of the row before it.
    server_.Exec(
        "INSERT INTO analysis_battery_well (wellname, b_code, bt, et, use_t, op_flag) VALUES "
        "('WA', NULL, '2024-07-08 08:00:00', '', 1, 1);"
        "INSERT INTO analysis_battery (battery_sid, battery_code, use_t, remaining_t, b_life) VALUES "
        "('', 'K1', 601, 0, '200.00'), ('', 'K1', NULL, 0, '200.00');");
    EXPECT_EQ(server_.Call("get_well_nb", {{"wellname", "WA"}}),
              (json{{"data", {entry("K1", 601, "建议更换电池"), entry("K4", 5, "建议更换电池")}}, {"total", 0}}));
    EXPECT_EQ(Count("converting NULL to string is unsupported"), 1u);

    // Without the totals every code is listed with 0 hours and no advice, silently.
    server_.Exec("DROP TABLE analysis_battery;");
    EXPECT_EQ(server_.Call("get_well_nb", {{"wellname", "WB"}}),
              (json{{"data", {entry("K1", 0, ""), entry("K2", 0, "")}}, {"total", 0}}));
    EXPECT_EQ(Count("get_well_nb Query Error"), 0u);
    // Without the runs the route answers nothing.
    server_.Exec("DROP TABLE analysis_battery_well;");
    EXPECT_EQ(server_.CallRaw("get_well_nb", R"({"wellname":"WB"})").body, "");
    EXPECT_EQ(Count("get_well_nb Query Error"), 1u);
}

}  // namespace
}  // namespace vesk::batteries
