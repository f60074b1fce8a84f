// The collector's worked example (W1: B1 closed at 5.33 hours, B2 open at 0.5 hours) through the
// real server: user runs, edits and removals across passes (a change touches exactly one run, also
// while a pass rewrites the well), the per-battery totals and the CSV exports.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "app/deps.hpp"
#include "batteries/collector.hpp"
#include "support/route_server.hpp"
#include "support/sqlite_fixture.hpp"
#include "support/temp_dir.hpp"

namespace vesk::batteries {
namespace {

using nlohmann::json;
using test::Occurrences;
using Table = std::vector<std::vector<std::string>>;

class WorkedExample : public ::testing::Test {
  protected:
    WorkedExample() {
        server_.server().db().CreateWell("db_w1", "batteries/well_w1");
        server_.Exec(test::ReadFile(test::SourcePath("tests/data/batteries/changes.sql")));
        Collector(app::BatteriesDeps(s_), server_.clock()).FullPass();
    }
    /// Runs a pass for every waiting message.
    void Drain() {
        Collector collector(app::BatteriesDeps(s_), server_.clock());
        while (collector.Step()) {
        }
    }
    /// The ID of W1's run of `code` of this kind (0 the collector's, 1 a user's).
    std::int64_t RunId(const std::string& code, int op_flag = 0) const {
        return std::stoll(server_
                              .Rows("SELECT ID FROM analysis_battery_well WHERE wellname = 'W1' AND b_code = '" + code +
                                    "' AND op_flag = " + std::to_string(op_flag))
                              .at(0)
                              .at(0));
    }
    /// update_nb_his of run `id`, or add_nb_his without one: a run of W1 in the instrument S100/I7.
    json Write(std::optional<std::int64_t> id, const std::string& code, const std::string& bt, const std::string& et,
               float uset) const {
        json body = {{"opuser", "op"}, {"opuser_uuid", token_}, {"wellname", "W1"}, {"sid", "S100"}, {"iid", "I7"},
                     {"b_code", code}, {"uset", uset},          {"bt", bt},         {"et", et}};
        if (id) body["id"] = *id;
        return server_.Call(id ? "update_nb_his" : "add_nb_his", body);
    }
    json Add(const std::string& code, const std::string& bt, const std::string& et, float uset) const {
        return Write(std::nullopt, code, bt, et, uset);
    }
    json Update(std::int64_t id, const std::string& code, const std::string& bt, const std::string& et,
                float uset) const {
        return Write(id, code, bt, et, uset);
    }
    json Remove(std::int64_t id) const {
        return server_.Call("remove_nb_his", {{"opuser", "op"}, {"opuser_uuid", token_}, {"id", id}});
    }
    /// What the routes show of battery `code`: its runs as get_nb_his lists them and as
    /// get_nb_his_ex lists W1's ("flag|hours|start " each, newest start first), its hours used in
    /// get_nb and in W1's advice (get_well_nb), "-" where it is not listed.
    std::string Shown(const std::string& code) const {
        const auto runs = [&code](const json& resp) {
            std::string out;
            for (const auto& run : resp["data"]) {
                if (run["b_code"] != code) continue;
                out += run["flag"].dump() + "|" + run["uset"].dump() + "|" + run["bt"].get<std::string>() + " ";
            }
            return out;
        };
        const auto used = [&code](const json& resp) {
            for (const auto& total : resp["data"]) {
                if (total["b_code"] == code) return total["uset"].dump();
            }
            return std::string("-");
        };
        return "runs " + runs(server_.Call("get_nb_his", {{"b_code", code}})) + "; W1 " +
               runs(server_.Call("get_nb_his_ex", {{"wellname", "W1"}, {"index", 1}, {"count", 100}})) + "; used " +
               used(server_.Call("get_nb", {{"index", 1}, {"count", 100}})) + "; W1 advice " +
               used(server_.Call("get_well_nb", {{"wellname", "W1"}}));
    }
    /// Shown when both run lists give `runs` and both totals `used`.
    static std::string Showing(const std::string& runs, const std::string& used) {
        return "runs " + runs + "; W1 " + runs + "; used " + used + "; W1 advice " + used;
    }
    std::string Csv(const std::string& route) {
        const auto resp = server_.Call(route, json::object());
        return test::ReadFile(server_.server().download_folder() / resp["fileId"].get<std::string>());
    }

    test::RouteServer server_{"batteries/register"};
    shared::Services& s_ = server_.services();
    std::string token_ = server_.Session("op", "部门成员");
};

TEST_F(WorkedExample, UserEditsAndRemovalsOutlastFullPasses) {
    // B2 also ran in W2 (a user row there).
    server_.Exec(
        "INSERT INTO analysis_battery_well (wellname, sid, iid, b_code, bt, et, use_t, op_flag) VALUES "
        "('W2', 'S5', 'I5', 'B2', '2024-06-01 08:00:00', '2024-06-01 10:00:00', 2, 1);");
    EXPECT_EQ(Update(RunId("B1"), "B1", "2024-07-01 08:00:00", "2024-07-02 08:00:00", 6), (json{{"r", 0}}));
    EXPECT_EQ(Remove(RunId("B2")), (json{{"r", 0}}));
    Drain();

    // The edited run leaves the collector's mark of it beside the user's row.
    EXPECT_EQ(server_.Rows("SELECT wellname, b_code, use_t, op_flag FROM analysis_battery_well "
                           "ORDER BY wellname, b_code, op_flag"),
              (Table{{"W1", "B1", "6.0", "1"},
                     {"W1", "B1", "5.3333335", "2"},
                     {"W1", "B2", "0.5", "2"},
                     {"W2", "B2", "2.0", "1"}}));
    EXPECT_EQ(server_.Rows("SELECT battery_code, use_t FROM analysis_battery ORDER BY battery_code"),
              (Table{{"B1", "6.0"}, {"B2", "2.0"}}));
    // The removed run is in no list.
    EXPECT_EQ(server_.Call("get_nb_his", {{"b_code", "B2"}})["data"].size(), 1u);
    EXPECT_EQ(server_.Call("get_nb_his_ex", {{"wellname", "W1"}, {"index", 1}, {"count", 10}})["total"], 1);
    const auto advice = server_.Call("get_well_nb", {{"wellname", "W1"}})["data"];
    ASSERT_EQ(advice.size(), 1u);
    EXPECT_EQ(advice[0]["b_code"], "B1");
    EXPECT_EQ(advice[0]["uset"], 6);
    // The fleet summary lists W1 with B1 alone; B2 appears for W2 only.
    const std::string context = server_.Call("getWellAnalysisResult", json::object())["context"];
    EXPECT_NE(context.find("井:W1 电池编码:B1 使用时间(h): 6"), std::string::npos) << context;
    EXPECT_EQ(context.find("井:W1 电池编码:B2"), std::string::npos) << context;
    EXPECT_EQ(Occurrences(context, "B2"), 1u) << context;
}

TEST_F(WorkedExample, AnAddedRunCountsBesideTheCollectorRunAndGoesWithoutATrace) {
    const std::string collector_run = "0|5.3333335|2024-07-01 ";
    ASSERT_EQ(Shown("B1"), Showing(collector_run, "5.3333335"));
    EXPECT_EQ(Add("B1", "2024-07-10 00:00:00", "2024-07-10 02:00:00", 2), (json{{"r", 0}}));
    Drain();
    EXPECT_EQ(Shown("B1"), Showing("1|2|2024-07-10 " + collector_run, "7.3333335"));
    Collector(app::BatteriesDeps(s_), server_.clock()).FullPass();
    EXPECT_EQ(Shown("B1"), Showing("1|2|2024-07-10 " + collector_run, "7.3333335"));

    // Removed, the user's run leaves nothing behind: the collector's run stands alone again.
    EXPECT_EQ(Remove(RunId("B1", 1)), (json{{"r", 0}}));
    Drain();
    EXPECT_EQ(Shown("B1"), Showing(collector_run, "5.3333335"));
    EXPECT_EQ(Shown("B2"), Showing("0|0.5|2024-07-02 ", "0.5"));
    EXPECT_EQ(server_.Rows("SELECT COUNT(*) FROM analysis_battery_well WHERE op_flag <> 0"), (Table{{"0"}}));
}

TEST_F(WorkedExample, AnEditedCollectorRunCountsOnce) {
    const struct {
        const char* code;
        const char* bt;
        const char* et;
        float uset;
        const char* shown;
        const char* used;
    } cases[] = {
        {"B1", "2024-07-01 08:00:00", "2024-07-02 08:00:00", 6, "1|6|2024-07-01 ", "6"},  // the same start
        {"B2", "2024-07-03 08:00:00", "2024-07-04 08:00:00", 3, "1|3|2024-07-03 ", "3"},  // another start
    };
    for (const auto& c : cases) {
        const auto id = RunId(c.code);
        EXPECT_EQ(Update(id, c.code, c.bt, c.et, c.uset), (json{{"r", 0}})) << c.code;
        EXPECT_EQ(RunId(c.code, 1), id) << c.code;  // the row itself became the user's
    }
    Drain();
    for (const auto& c : cases) EXPECT_EQ(Shown(c.code), Showing(c.shown, c.used));
    Collector(app::BatteriesDeps(s_), server_.clock()).FullPass();
    for (const auto& c : cases) EXPECT_EQ(Shown(c.code), Showing(c.shown, c.used));
    // Each collector run stays as a mark of its own start.
    EXPECT_EQ(server_.Rows("SELECT b_code, bt FROM analysis_battery_well WHERE op_flag = 2 ORDER BY b_code"),
              (Table{{"B1", "2024-07-01 08:00:00"}, {"B2", "2024-07-02 08:00:00"}}));
}

TEST_F(WorkedExample, ARemovedCollectorRunStaysRemovedAcrossPasses) {
    const auto id = RunId("B1");
    EXPECT_EQ(Remove(id), (json{{"r", 0}}));
    Drain();
    EXPECT_EQ(Shown("B1"), Showing("", "-"));
    Collector(app::BatteriesDeps(s_), server_.clock()).FullPass();
    EXPECT_EQ(Shown("B1"), Showing("", "-"));
    EXPECT_EQ(Shown("B2"), Showing("0|0.5|2024-07-02 ", "0.5"));
    // The mark is the run's own row, under its ID.
    EXPECT_EQ(server_.Rows("SELECT ID, op_flag FROM analysis_battery_well WHERE b_code = 'B1'"),
              (Table{{std::to_string(id), "2"}}));
}

TEST_F(WorkedExample, ChangesArrivingWhileAPassRewritesTheWellStand) {
    // The IDs as a client listed them before the pass.
    const auto b1 = RunId("B1");
    const auto b2 = RunId("B2");
    std::vector<std::future<json>> answers;
    CollectorOptions options;
    options.in_store = [&](const std::string& well) {
        EXPECT_EQ(well, "W1");
        answers.push_back(std::async(std::launch::async, [&] { return Remove(b1); }));
        answers.push_back(std::async(
            std::launch::async, [&] { return Update(b2, "B2", "2024-07-03 08:00:00", "2024-07-04 08:00:00", 3); }));
        // On SQL Server the pass holds no lock before it writes, so the changes end here, between
        // its reads and its writes; on SQLite it holds the write lock, so they wait for its commit.
        if (test::OnTds()) {
            for (auto& answer : answers) answer.wait();
        }
    };
    Collector(app::BatteriesDeps(s_), server_.clock(), options).FullPass();
    ASSERT_EQ(answers.size(), 2u);
    for (auto& answer : answers) EXPECT_EQ(answer.get(), (json{{"r", 0}}));

    Drain();
    Collector(app::BatteriesDeps(s_), server_.clock()).FullPass();
    EXPECT_EQ(Shown("B1"), Showing("", "-"));
    EXPECT_EQ(Shown("B2"), Showing("1|3|2024-07-03 ", "3"));
    EXPECT_EQ(server_.Rows("SELECT ID, b_code, op_flag FROM analysis_battery_well WHERE ID IN (" + std::to_string(b1) +
                           ", " + std::to_string(b2) + ") ORDER BY ID"),
              (Table{{std::to_string(b1), "B1", "2"}, {std::to_string(b2), "B2", "1"}}));
}

TEST_F(WorkedExample, TotalsWithTheShareLeft) {
    server_.Exec("INSERT INTO battery_life (b_code, b_life) VALUES ('B1', '300');");
    Collector(app::BatteriesDeps(s_), server_.clock()).RollUpPass();
    EXPECT_EQ(server_.CallRaw("get_nb", R"({"index":1,"count":10})").body,
              R"({"data":[{"b_id":"","b_code":"B2","uset":0.5,"remaining_t":219.5,"remaining_t1":"99.77",)"
              R"("b_life":"220.00","wellname":""},{"b_id":"","b_code":"B1","uset":5.3333335,)"
              R"("remaining_t":294.66666,"remaining_t1":"98.22","b_life":"300.00","wellname":""}],"total":2})");

    server_.Exec(
        "DELETE FROM analysis_battery;"
        "INSERT INTO analysis_battery (battery_sid, battery_code, use_t, remaining_t, b_life) VALUES "
        "('', 'Q1', 150, 50, '200.00'), ('', 'Q2', 1, 2, '3.00'), ('', 'Q3', 5, 0, '5.00'), "
        "('', 'Q4', 1, 2, ''), ('', 'Q5', 1, 2, '-0.00'), ('', 'Q6', 1, -1, '0.00'), ('', NULL, 1, 1, '2.00');");
    const auto totals = server_.Call("get_nb", {{"index", 1}, {"count", 10}});
    const struct {
        const char* code;
        const char* share;
        const char* life;
    } cases[] = {{"Q1", "25.00", "200.00"}, {"Q2", "66.67", "3.00"}, {"Q3", "", "5.00"}, {"Q4", "", ""},
                 {"Q5", "", "0.00"},        {"Q6", "", "0.00"}};
    ASSERT_EQ(totals["data"].size(), std::size(cases));  // the row with a NULL code is left out
    EXPECT_EQ(totals["total"], 7);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(totals["data"][i]["b_code"], cases[i].code);
        EXPECT_EQ(totals["data"][i]["remaining_t1"], cases[i].share) << cases[i].code;
        EXPECT_EQ(totals["data"][i]["b_life"], cases[i].life) << cases[i].code;
    }
    // Paging by ID, the filters as patterns.
    EXPECT_EQ(server_.Call("get_nb", {{"index", 2}, {"count", 2}})["data"][0]["b_code"], "Q3");
    EXPECT_EQ(server_.Call("get_nb", {{"num", "Q_"}, {"index", 1}, {"count", 10}})["total"], 6);
    EXPECT_EQ(server_.Call("get_nb", {{"num", "2"}, {"index", 1}, {"count", 10}})["data"].size(), 1u);
    EXPECT_EQ(server_.Call("get_nb", {{"series_id", "x"}, {"index", 1}, {"count", 10}}),
              (json{{"data", nullptr}, {"total", 0}}));

    EXPECT_EQ(server_.CallRaw("get_nb", R"({"index":0,"count":2})").body, "");
    EXPECT_NE(server_.Lines().find("get_nb Query Error"), std::string::npos);
    EXPECT_EQ(Occurrences(server_.Lines(), "get_nb recv req begin"), 7u);
    EXPECT_EQ(Occurrences(server_.Lines(), "get_nb recv req end"), 6u);
}

// A rated life typed as "1e60" gives a rated-life text of 64 characters, longer than the 50 of
// analysis_battery.b_life, so that battery's total cannot be stored; the roll-up that the change
// asks for still stores, and get_nb lists, every other battery. SQLite keeps no column length: a
// trigger refuses the text there as SQL Server does.
TEST_F(WorkedExample, ATotalThatCannotBeStoredLeavesEveryOtherListed) {
    if (!test::OnTds()) {
        server_.Exec(
            "CREATE TRIGGER b_life_length BEFORE INSERT ON analysis_battery WHEN length(NEW.b_life) > 50 "
            "BEGIN SELECT RAISE(ABORT, 'value too long for b_life'); END;");
    }
    server_.Exec(
        "INSERT INTO userinfo (username, password, role, department) VALUES ('mgr_wb', 'x', '部门经理', '维保部');");
    const std::string writer = server_.Session("mgr_wb", "部门经理");
    const auto rate = [&](const std::string& life) {
        EXPECT_EQ(server_.Call("add_b_life",
                               {{"opuser", "mgr_wb"}, {"opuser_uuid", writer}, {"b_code", "B1"}, {"b_life", life}}),
                  (json{{"r", 0}}));
        Drain();
        std::string listed;
        const json totals = server_.Call("get_nb", {{"index", 1}, {"count", 10}});
        for (const auto& total : totals["data"]) {
            listed += total["b_code"].get<std::string>() + " " + total["b_life"].get<std::string>() + "; ";
        }
        return listed;
    };
    EXPECT_EQ(rate("1e60"), "B2 220.00; ");
    EXPECT_EQ(Occurrences(server_.Lines(),
                          "insert into [analysis_battery] ([battery_sid],[battery_code],[use_t],"
                          "[remaining_t],[b_life]) values (?,?,?,?,?) err:"),
              1u)
        << server_.Lines();
    EXPECT_EQ(rate("300"), "B2 220.00; B1 300.00; ");
}

TEST_F(WorkedExample, CsvExports) {
    const std::string bom = "\xEF\xBB\xBF";
    EXPECT_EQ(Csv("get_nb_csv"), bom + "电池系列号,电池序列号,已使用时间\n,B1,5.33\n,B2,0.50\n");
    EXPECT_EQ(Csv("get_nb_csv_en"), bom + "Battery Series No.,Battery Serial No.,Used Time(h)\n,B1,5.33\n,B2,0.50\n");
    EXPECT_EQ(Csv("get_nb_warning_csv"), bom + "电池系列号,电池序列号,已使用时间\n");

    server_.Exec(
        "DELETE FROM analysis_battery;"
        "INSERT INTO analysis_battery (battery_sid, battery_code, use_t, remaining_t, b_life) VALUES "
        "('', 'A', 300, 0, ''), ('', 'B', 300.004, 0, ''), ('', 'C', 300.00001, 0, ''), ('s', 'a,b', 301, 0, ''), "
        "('', NULL, 400, 0, '');");
    EXPECT_EQ(Csv("get_nb_warning_csv"), bom + "电池系列号,电池序列号,已使用时间\ns,\"a,b\",301.00\n,B,300.00\n");
    EXPECT_EQ(Csv("get_nb_warning_csv_en"),
              bom + "Battery Series No.,Battery Serial No.,Used Time(h)\ns,\"a,b\",301.00\n,B,300.00\n");
    EXPECT_EQ(Csv("get_nb_csv"),
              bom + "电池系列号,电池序列号,已使用时间\ns,\"a,b\",301.00\n,C,300.00\n,B,300.00\n,A,300.00\n");
    EXPECT_NE(server_.Lines().find("Query Error"), std::string::npos);

    // A failed query leaves the header alone; a missing folder answers no file. Both end.
    server_.Exec("DROP TABLE analysis_battery;");
    EXPECT_EQ(Csv("get_nb_csv"), bom + "电池系列号,电池序列号,已使用时间\n");
    EXPECT_NE(server_.Lines().find("get_nb_csv Query Error"), std::string::npos);
    std::filesystem::remove_all(server_.server().download_folder());
    EXPECT_EQ(server_.Call("get_nb_warning_csv_en", json::object()), (json{{"fileId", ""}}));
    for (const char* route : {"get_nb_csv", "get_nb_csv_en", "get_nb_warning_csv", "get_nb_warning_csv_en"}) {
        const auto lines = server_.Lines();
        EXPECT_EQ(Occurrences(lines, std::string(route) + " recv req begin"),
                  Occurrences(lines, std::string(route) + " recv req end"))
            << route;
    }
}

}  // namespace
}  // namespace vesk::batteries
