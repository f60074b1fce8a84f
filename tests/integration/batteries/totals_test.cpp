// The collector's worked example (W1: B1 closed at 5.33 hours, B2 open at 0.5 hours) through the
// real server: user edits and removals across full passes, the per-battery totals and the CSV
// exports.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "batteries/collector.hpp"
#include "support/sqlite_fixture.hpp"
#include "support/temp_dir.hpp"
#include "support/users_server.hpp"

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
        Collector(s_, server_.clock()).FullPass();
    }
    /// Runs a pass for every waiting message.
    void Drain() {
        Collector collector(s_, server_.clock());
        while (collector.Step()) {
        }
    }
    std::int64_t RunId(const std::string& code) const {
        return std::stoll(
            server_.Rows("SELECT ID FROM analysis_battery_well WHERE b_code = '" + code + "'").at(0).at(0));
    }
    std::string Csv(const std::string& route) {
        const auto resp = server_.Call(route, json::object());
        return test::ReadFile(server_.server().download_folder() / resp["fileId"].get<std::string>());
    }

    test::UsersServer server_{"batteries/register"};
    core::Services& s_ = server_.services();
    std::string token_ = server_.Session("op", "部门成员");
};

TEST_F(WorkedExample, UserEditsAndRemovalsOutlastFullPasses) {
    // B2 also ran in W2 (a user row there).
    server_.Exec(
        "INSERT INTO analysis_battery_well (wellname, sid, iid, b_code, bt, et, use_t, op_flag) VALUES "
        "('W2', 'S5', 'I5', 'B2', '2024-06-01 08:00:00', '2024-06-01 10:00:00', 2, 1);");
    const auto b1 = RunId("B1");
    EXPECT_EQ(server_.Call("update_nb_his", {{"opuser", "op"},
                                             {"opuser_uuid", token_},
                                             {"id", b1},
                                             {"wellname", "W1"},
                                             {"sid", "S100"},
                                             {"iid", "I7"},
                                             {"b_code", "B1"},
                                             {"uset", 6},
                                             {"bt", "2024-07-01 08:00:00"},
                                             {"et", "2024-07-02 08:00:00"}}),
              (json{{"r", 0}}));
    const auto b2 = server_.Rows("SELECT ID FROM analysis_battery_well WHERE wellname = 'W1' AND b_code = 'B2'");
    EXPECT_EQ(
        server_.Call("remove_nb_his", {{"opuser", "op"}, {"opuser_uuid", token_}, {"id", std::stoll(b2.at(0).at(0))}}),
        (json{{"r", 0}}));
    Drain();

    EXPECT_EQ(
        server_.Rows("SELECT wellname, b_code, use_t, op_flag FROM analysis_battery_well ORDER BY wellname, b_code"),
        (Table{{"W1", "B1", "6.0", "1"}, {"W1", "B2", "0.5", "2"}, {"W2", "B2", "2.0", "1"}}));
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

TEST_F(WorkedExample, TotalsWithTheShareLeft) {
    server_.Exec("INSERT INTO battery_life (b_code, b_life) VALUES ('B1', '300');");
    Collector(s_, server_.clock()).RollUpPass();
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
