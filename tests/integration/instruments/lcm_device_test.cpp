// The firmware-version register through the server: one record per instrument, the version
// warning check that runs after each add or update, and the paged list.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/route_server.hpp"

namespace vesk::test {
namespace {

using nlohmann::json;
using Table = std::vector<std::vector<std::string>>;

// These tests post records to the firmware-version register and read them back from the table,
// through the list route, and from the log and console. A post answers 0 when accepted, 1 when
// another record holds the same series and instrument, and -1 when the request is refused. An
// accepted add or update may start a background check that sets if_warning, so Post waits for the
// tasks to go idle before a test looks at the flag. The session token is taken once in the
// constructor, after the clock is set, and sent with each post.
class LcmDeviceTest : public ::testing::Test {
  protected:
    LcmDeviceTest() {
        srv_.clock().Set(LocalTime(2024, 3, 7, 9, 5, 1));
        token_ = srv_.Session("eng", "区域工程师");
    }

    /// Calls postLcmDevice and waits for the check it may start.
    int Post(json body) {
        json full = {{"opuser", "eng"}, {"opuser_uuid", token_}, {"ver", "V1"}, {"op_user", "Wang"}};
        // The test's fields replace the defaults of the same name, which lets a case send a wrong
        // token or an unknown user.
        full.update(body);
        const int r = srv_.Call("postLcmDevice", full)["r"];
        EXPECT_TRUE(srv_.services().tasks.WaitIdle(std::chrono::seconds(10)));
        return r;
    }
    int Add(const std::string& series, const std::string& instrument) {
        return Post({{"oper_type", 1}, {"series", series}, {"instrument_id", instrument}});
    }
    // Tests index these columns by position: 3 is ver and 6 is if_warning. Rows are in ID order,
    // so while nothing is deleted row 0 is ID 1.
    Table Records() const {
        return srv_.Rows(
            "SELECT ID, sid, iid, ver, op_user, op_time, if_warning FROM life_cycle_manager_device ORDER BY ID");
    }
    json List(json body = json::object()) const {
        body["index"] = body.value("index", 1);
        body["count"] = body.value("count", 10);
        return srv_.Call("getLcmDevice", body);
    }

    RouteServer srv_;
    std::string token_;
};

TEST_F(LcmDeviceTest, OneRecordPerInstrument) {
    // The op_time sent here is ignored: the stored record has the server clock's time.
    EXPECT_EQ(Post({{"oper_type", 1},
                    {"series", "S1"},
                    {"instrument_id", "I1"},
                    {"opuser", "eng"},
                    {"op_user", "Zhao"},
                    {"op_time", "1999-01-01 00:00:00"}}),
              0);
    EXPECT_EQ(Records(), (Table{{"1", "S1", "I1", "V1", "Zhao", "2024-03-07 09:05:01", "0"}}));
    EXPECT_EQ(Add("S1", "I1"), 1);  // the same pair again
    EXPECT_EQ(Add("S2", ""), 0);    // half a pair is a pair
    EXPECT_EQ(Records().size(), 2u);

    // An update may keep its own pair, not take another record's.
    EXPECT_EQ(Post({{"oper_type", 2}, {"id", "1"}, {"series", "S1"}, {"instrument_id", "I1"}, {"ver", "V2"}}), 0);
    EXPECT_EQ(Records()[0][3], "V2");
    EXPECT_EQ(Post({{"oper_type", 2}, {"id", "1"}, {"series", "S2"}, {"instrument_id", ""}}), 1);
    EXPECT_EQ(Records()[0][1], "S1");

    // A null logged means that no message is checked. end_line tells whether the refused call
    // still logs its end line, which the two session failures do not.
    struct Case {
        const char* name;
        json body;
        const char* logged;
        bool end_line;
    };
    // Each case has one reason to be refused. Operations 0 and 4, for instance, come with a usable
    // id and pair, so only the operation can be at fault. An id sent as a number is treated like a
    // missing one.
    const Case cases[] = {
        {"id as a number", {{"oper_type", 3}, {"id", 1}}, "update lcm device req id ==0", true},
        {"empty id", {{"oper_type", 2}, {"series", "S9"}}, "update lcm device req id ==0", true},
        {"no pair", {{"oper_type", 1}}, "add or update lcm device req Series InstrumentID is null", true},
        {"operation 0", {{"oper_type", 0}, {"id", "1"}, {"series", "S9"}}, nullptr, true},
        {"operation 4", {{"oper_type", 4}, {"id", "1"}, {"series", "S9"}}, nullptr, true},
        {"wrong token", {{"oper_type", 1}, {"series", "S9"}, {"opuser_uuid", "x"}}, nullptr, false},
        {"no session", {{"oper_type", 1}, {"series", "S9"}, {"opuser", "ghost"}}, nullptr, false},
    };
    const Table before = Records();
    for (const auto& c : cases) {
        // The log keeps the lines of earlier calls, so the end lines are counted before and after
        // the post.
        const std::size_t ends = Occurrences(srv_.Lines(), "postLcmDevice recv req end");
        EXPECT_EQ(Post(c.body), -1) << c.name;
        EXPECT_EQ(Records(), before) << c.name;
        const std::string lines = srv_.Lines();
        if (c.logged) {
            EXPECT_NE(lines.find(c.logged), std::string::npos) << c.name;
        }
        EXPECT_EQ(Occurrences(lines, "postLcmDevice recv req end"), ends + (c.end_line ? 1 : 0)) << c.name;
    }

    // Deleting an id that does not exist also answers 0, and removes nothing.
    EXPECT_EQ(Post({{"oper_type", 3}, {"id", "42"}}), 0);
    EXPECT_EQ(Post({{"oper_type", 3}, {"id", "2"}}), 0);
    EXPECT_EQ(Records().size(), 1u);
    // The pair is free again.
    EXPECT_EQ(Add("S2", ""), 0);
}

TEST_F(LcmDeviceTest, SimultaneousAddsOfOnePairLeaveOneRecord) {
    for (int round = 0; round < 5; ++round) {
        const std::string series = "P" + std::to_string(round);
        std::vector<int> answers(2);
        std::vector<std::thread> threads;
        for (int i = 0; i < 2; ++i) {
            // i is captured by value because the loop changes it while the thread runs. The vector
            // already has both elements, so each thread writes its own without resizing.
            threads.emplace_back([&, i] {
                answers[i] = srv_.Call("postLcmDevice", {{"opuser", "eng"},
                                                         {"opuser_uuid", token_},
                                                         {"oper_type", 1},
                                                         {"series", series},
                                                         {"instrument_id", "I"}})["r"];
            });
        }
        for (auto& t : threads) t.join();
        // Either thread may win, so the answers are sorted: one 0 and one 1 in whichever order
        // they came.
        std::sort(answers.begin(), answers.end());
        EXPECT_EQ(answers, (std::vector<int>{0, 1})) << series;
    }
    ASSERT_TRUE(srv_.services().tasks.WaitIdle(std::chrono::seconds(10)));
    EXPECT_EQ(Records().size(), 5u);
}

TEST_F(LcmDeviceTest, WarningCheckComparesWorkingHoursAsNumbers) {
    // As text, '999' sorts after '1000', so A would be flagged by a string comparison. B sits
    // exactly on the limit, which must be exceeded. C has one result over it beside one that is no
    // number, and D's availability is NULL; both must be flagged.
    srv_.Exec(
        "INSERT INTO analysis_result_mss (wellname, series, instrument_id, saveTime, workTime, totalWorkTime, "
        "total_footage, if_available) VALUES "
        "('w', 'A', '1', '2024-01-01 00:00:00', '999', '0', 0, 0), "
        "('w', 'B', '1', '2024-01-01 00:00:00', '1000', '0', 0, 0), "
        "('w', 'C', '1', '2024-01-01 00:00:00', '1000.5', '0', 0, 1), "
        "('w', 'C', '1', '2024-01-01 00:00:00', 'n/a', '0', 0, 0), "
        "('w', 'D', '1', '2024-01-01 00:00:00', '1001', '0', 0, NULL), "
        "('w', 'E', '1', '2024-01-01 00:00:00', '1001', '0', 0, 0);");
    for (const char* series : {"A", "B", "C", "D"}) EXPECT_EQ(Add(series, "1"), 0) << series;
    EXPECT_EQ(Add("E", "2"), 0);  // another instrument of series E
    std::map<std::string, bool> flags;
    const json list = List();
    for (const auto& d : list["data"]) flags[d["series"]] = d["if_warning"];
    EXPECT_EQ(flags, (std::map<std::string, bool>{{"A", false}, {"B", false}, {"C", true}, {"D", true}, {"E", false}}));
    // On SQL Server a plain CAST of 'n/a' to float fails the statement, while TRY_CAST gives NULL.
    // SQLite's CAST turns it into 0, so neither form flags that row.
    EXPECT_NE(srv_.Lines().find(test::OnTds() ? "AND TRY_CAST([workTime] AS float) > 1000"
                                              : "AND CAST([workTime] AS REAL) > 1000"),
              std::string::npos);

    // A raised flag stays raised, whatever a later update of the record finds.
    srv_.Exec("DELETE FROM analysis_result_mss WHERE series = 'D';");
    EXPECT_EQ(Post({{"oper_type", 2}, {"id", "4"}, {"series", "D"}, {"instrument_id", "1"}, {"ver", "V9"}}), 0);
    EXPECT_EQ(Records()[3][6], "1");
    // A result stored later raises the flag only at the next update, which may also move the pair.
    EXPECT_EQ(Post({{"oper_type", 2}, {"id", "1"}, {"series", "A"}, {"instrument_id", "1"}, {"ver", "V3"}}), 0);
    EXPECT_EQ(Records()[0][6], "0");
    // E with instrument 1 is free, since the record of series E holds instrument 2. Its stored
    // 1001 hours raise the flag that A's 999 did not.
    EXPECT_EQ(Post({{"oper_type", 2}, {"id", "1"}, {"series", "E"}, {"instrument_id", "1"}, {"ver", "V3"}}), 0);
    EXPECT_EQ(Records()[0][6], "1");
}

TEST_F(LcmDeviceTest, ListFiltersPagesAndFlags) {
    srv_.Exec(
        "INSERT INTO life_cycle_manager_device (sid, iid, ver, op_user, op_time, if_warning) VALUES "
        "('NB1', 'X1', 'v1', 'u', '2024-02-01 00:00:00', 0), ('NB2', 'X2', 'v2', 'u', '2024-02-02 00:00:00', 2), "
        "('RS1', 'X3', 'v3', 'u', '2024-02-03 00:00:00', 1), ('NB3', 'Y4', 'v4', 'u', '2024-02-04 00:00:00', NULL);");
    model::page_setting_req mdy;
    mdy.r1 = mdy.r2 = "1";
    mdy.r3 = "2";
    // The settings are stored under the name that the list request sends as opuser, and they turn
    // 2024-02-03 into 02-03-2024.
    srv_.services().page_settings.Set("mdy", mdy);
    const json all = List({{"opuser", "mdy"}});
    // The total counts the matching rows in the table, so it stays 4 although one row is dropped
    // from the data.
    EXPECT_EQ(all["total"], 4);
    ASSERT_EQ(all["data"].size(), 3u);  // the NULL flag cannot be read
    EXPECT_NE(srv_.Lines().find("getLcmDevice scan Error"), std::string::npos);
    EXPECT_EQ(all["data"][0], json::parse(R"({"id":"3","series":"RS1","instrument_id":"X3","ver":"v3","op_user":"u",
        "op_time":"02-03-2024 00:00:00","if_warning":true})"));
    EXPECT_EQ(all["data"][1]["if_warning"], false);  // 2 is not 1

    // Both bounds are exclusive: the rows at exactly 1 and 3 February fall out, leaving NB2.
    const json bounded = List({{"beginTime", "2024-02-01 00:00:00"}, {"endTime", "2024-02-03 00:00:00"}});
    EXPECT_EQ(bounded["total"], 1);
    EXPECT_EQ(bounded["data"][0]["series"], "NB2");
    // The filters match part of the value and must both hold: NB3 passes the first but has
    // instrument Y4.
    EXPECT_EQ(List({{"sid", "NB"}, {"iid", "X"}})["total"], 2);
    EXPECT_EQ(List({{"sid", "ZZ"}}), json::parse(R"({"data":null,"total":0})"));
    // The list runs from the newest row down, so page 2 holds rows 2 and 1, and the unreadable row
    // 4 belongs to page 1.
    EXPECT_EQ(List({{"index", 2}, {"count", 2}})["data"].size(), 2u);
    // A page past the end gives null data, not an empty array, but keeps the total.
    EXPECT_EQ(List({{"index", 3}, {"count", 2}}), json::parse(R"({"data":null,"total":4})"));

    const std::size_t ends = Occurrences(srv_.Lines(), "getLcmDevice recv req end");
    // Index 0 makes the query fail: the body is empty, not a JSON error, and no end line is
    // logged.
    EXPECT_EQ(srv_.CallRaw("getLcmDevice", R"({"index":0,"count":2})").body, "");
    EXPECT_NE(srv_.Lines().find("getLcmDevice Query Error"), std::string::npos);
    EXPECT_EQ(Occurrences(srv_.Lines(), "getLcmDevice recv req end"), ends);
}

// The statements the two routes run are part of their output on standard output, each on a line
// of its own before it runs: the pair count and the write of a post, the page of a list.
TEST_F(LcmDeviceTest, PrintsItsStatementsOnStandardOutput) {
    ASSERT_EQ(Add("S1", "I1"), 0);
    EXPECT_EQ(List()["total"], 1);
    const std::string printed = srv_.server().ConsoleText();
    EXPECT_NE(printed.find("\nSELECT COUNT([ID]) FROM [life_cycle_manager_device] WHERE [sid]=? AND [iid]=?\n"),
              std::string::npos)
        << printed;
    // The insert does not name if_warning, so the 0 of a fresh record is not a value that this
    // statement sends.
    EXPECT_NE(printed.find("\nINSERT INTO [life_cycle_manager_device]([sid],[iid],[ver],[op_user],[op_time]) "
                           "VALUES(?,?,?,?,?)\n"),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find("[ID],[sid],[iid],[ver],[op_user],[op_time],[if_warning] FROM [life_cycle_manager_device] "
                           "WHERE [ID] NOT IN ("),
              std::string::npos)
        << printed;
}

}  // namespace
}  // namespace vesk::test
