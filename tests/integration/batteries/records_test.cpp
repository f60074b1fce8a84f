// Rated-life and battery-to-instrument records through the real server: the writer rule, the
// replacing adds, the removals, the lists, and the roll-up requests that rated-life writes send.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "app/deps.hpp"
#include "batteries/collector.hpp"
#include "support/route_server.hpp"

namespace vesk::batteries {
namespace {

using nlohmann::json;
using test::Occurrences;
using Table = std::vector<std::vector<std::string>>;

// GoogleTest builds this fixture anew for each test, so IDs, log counts and queues start over with
// it. The tests write through the routes, then compare the answer with three side effects: the
// rows stored, the log lines and the messages waiting. No collector runs beside them, so messages
// stay queued until DrainRollUps takes them.
class BatteryRecordRoutes : public ::testing::Test {
  protected:
    // Counts over the whole log of the test so far, so a check needs either an earlier count to
    // compare with or the total of all calls made up to there.
    std::size_t Count(const std::string& part) const { return Occurrences(server_.Lines(), part); }
    // Adds up both queues, so a message sent to the wrong one still shows here; which kind it was
    // comes out only in DrainRollUps.
    std::size_t Messages() const { return s_.ch_battery_notify.Size() + s_.ch_battery_info.Size(); }
    /// Takes every waiting message; returns the passes made, which must all be roll-ups.
    int DrainRollUps() {
        // Start is not called, as it would make a full pass of its own and fail the check in the
        // hook. The loop ends when Step finds nothing ready, which leaves both queues empty for
        // later Messages() checks.
        int passes = 0;
        CollectorOptions options;
        options.in_pass = [&passes](Pass pass) {
            EXPECT_EQ(pass, Pass::kRollUp);
            ++passes;
        };
        Collector collector(app::BatteriesDeps(s_), server_.clock(), options);
        while (collector.Step()) {
        }
        return passes;
    }

    // Must stay declared before s_, which is bound to this server's services when the fixture is
    // built.
    test::RouteServer server_{"batteries/writers"};
    shared::Services& s_ = server_.services();
};

// Sends one add of each kind for every kind of account. An accepted add stores its row and logs
// its end line, and a refused one does neither; of the accepted ones, only the rated life sends a
// message.
TEST_F(BatteryRecordRoutes, WriterRule) {
    const std::string wb = server_.Session("mgr_wb", "部门经理");
    const std::string member = server_.Session("member_wb", "部门成员");
    const std::string rd = server_.Session("mgr_rd", "部门经理");
    const std::string near = server_.Session("near_wb", "部门经理");
    const std::string admin = server_.Session("admin_rd", "系统管理员");
    // The session says administrator, but the account's row is gone: level -1, no department.
    const std::string gone = server_.Session("gone", "系统管理员");
    // The expected answer r is 0 for a write that is done, 1 for a valid session whose account may
    // not write, and -1 where the token does not belong to the named user: "nobody" has none, and
    // the last case sends mgr_wb with the token of mgr_rd.
    const struct {
        const char* user;
        std::string token;
        int r;
    } cases[] = {
        {"mgr_wb", wb, 0},    {"member_wb", member, 0}, {"admin_rd", admin, 0}, {"mgr_rd", rd, 1},
        {"near_wb", near, 1}, {"gone", gone, 1},        {"nobody", "", -1},     {"mgr_wb", rd, -1},
    };
    int i = 0;
    for (const auto& c : cases) {
        // A code of its own for each case, K0 to K7, so a row found under it can only come from
        // this case and no add replaces the row of another.
        const std::string code = "K" + std::to_string(i++);
        const std::string what = std::string(c.user) + " " + code;
        // Taken before both adds. The rated life raises it by one when accepted, and the same sum
        // is checked again after the battery record, which shows that the second add sent nothing.
        const auto messages = Messages();
        const auto life_ends = Count("add_battery_life recv req end");
        EXPECT_EQ(server_.Call("add_b_life",
                               {{"opuser", c.user}, {"opuser_uuid", c.token}, {"b_code", code}, {"b_life", "100"}}),
                  (json{{"r", c.r}}))
            << what;
        EXPECT_EQ(server_.Rows("SELECT b_life FROM battery_life WHERE b_code = '" + code + "'").size(),
                  c.r == 0 ? 1u : 0u)
            << what;
        EXPECT_EQ(Messages(), messages + (c.r == 0 ? 1 : 0)) << what;
        EXPECT_EQ(Count("add_battery_life recv req end"), life_ends + (c.r == 0 ? 1 : 0)) << what;

        const auto base_ends = Count("add_battery_base recv req end");
        EXPECT_EQ(server_.Call("add_battery_base", {{"opuser", c.user},
                                                    {"opuser_uuid", c.token},
                                                    {"sid", "S1"},
                                                    {"iid", "I1"},
                                                    {"b_id", "B1"},
                                                    {"b_code", code}}),
                  (json{{"r", c.r}}))
            << what;
        EXPECT_EQ(server_.Rows("SELECT ID FROM battery_base WHERE b_code = '" + code + "'").size(), c.r == 0 ? 1u : 0u)
            << what;
        EXPECT_EQ(Count("add_battery_base recv req end"), base_ends + (c.r == 0 ? 1 : 0)) << what;
        EXPECT_EQ(Messages(), messages + (c.r == 0 ? 1 : 0)) << what;
    }

    // The removals follow the same rule: refused, nothing goes.
    const auto messages = Messages();
    // ID 1 exists in both tables, stored by the first accepted case (K0), so these removals would
    // have a row to take if they were let through.
    EXPECT_EQ(server_.Call("remove_blife", {{"opuser", "mgr_rd"}, {"opuser_uuid", rd}, {"id", 1}}), (json{{"r", 1}}));
    EXPECT_EQ(server_.Call("remove_battery_base", {{"opuser", "mgr_rd"}, {"opuser_uuid", rd}, {"id", 1}}),
              (json{{"r", 1}}));
    EXPECT_EQ(server_.Call("remove_blife", {{"opuser", "nobody"}, {"id", 1}}), (json{{"r", -1}}));
    EXPECT_EQ(server_.Rows("SELECT ID FROM battery_life WHERE ID = 1").size(), 1u);
    EXPECT_EQ(server_.Rows("SELECT ID FROM battery_base WHERE ID = 1").size(), 1u);
    EXPECT_EQ(Messages(), messages);
    // The begin line is logged before the caller is checked: both refused remove_blife calls have
    // one, and neither has an end line.
    EXPECT_EQ(Count("remove_battery_life recv req begin"), 2u);
    EXPECT_EQ(Count("remove_battery_life recv req end"), 0u);
    EXPECT_EQ(Count("remove_battery_base recv req end"), 0u);
    // Three of the eight cases were accepted (K0, K1 and K2), and each rated life asked for one
    // roll-up.
    EXPECT_EQ(DrainRollUps(), 3);
}

TEST_F(BatteryRecordRoutes, RatedLives) {
    const std::string token = server_.Session("mgr_wb", "部门经理");
    const auto add = [&](const std::string& code, const std::string& life) {
        return server_.CallRaw(
            "add_b_life",
            json{{"opuser", "mgr_wb"}, {"opuser_uuid", token}, {"b_code", code}, {"b_life", life}}.dump());
    };
    EXPECT_EQ(add("A", "100").body, R"({"r":0})");
    const auto first = server_.Rows("SELECT ID FROM battery_life WHERE b_code = 'A'");
    EXPECT_EQ(add("A", "120").body, R"({"r":0})");
    const auto rows = server_.Rows("SELECT ID, b_life FROM battery_life WHERE b_code = 'A'");
    ASSERT_EQ(rows.size(), 1u);
    // A higher ID shows that the second add put a new row in place of the old one rather than
    // updating it.
    EXPECT_GT(std::stoi(rows[0][0]), std::stoi(first.at(0).at(0)));
    EXPECT_EQ(rows[0][1], "120");
    // Stored as typed, an empty code like any other.
    EXPECT_EQ(add("", "abc").body, R"({"r":0})");
    // One message for each of the three adds, the replacing one included; nothing is merged at
    // this size.
    EXPECT_EQ(Messages(), 3u);

    // A failed insert keeps the old row, answers nothing and sends nothing.
    if (test::OnTds()) GTEST_SKIP() << "SQLite backend: the failure comes from a SQLite trigger";
    // ABORT makes SQLite undo the failing statement alone and keep the earlier work of an open
    // transaction, so the old row is still there afterwards only if the route itself replaces it
    // as a whole.
    server_.Exec(
        "CREATE TRIGGER refuse_bad BEFORE INSERT ON battery_life WHEN NEW.b_life = 'bad' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    const auto ends = Count("add_battery_life recv req end");
    const auto reply = add("A", "bad");
    // A database failure shows in the empty body, not in the status, which stays 200.
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "");
    // Compares the ID as well as the value, so a row deleted and stored again would not pass.
    EXPECT_EQ(server_.Rows("SELECT ID, b_life FROM battery_life WHERE b_code = 'A'"), rows);
    EXPECT_EQ(Count("add_battery_life exec Error"), 1u);
    EXPECT_EQ(Count("add_battery_life recv req end"), ends);
    EXPECT_EQ(Messages(), 3u);

    // A missing ID is removed all the same, and asks for a roll-up.
    EXPECT_EQ(server_.Call("remove_blife", {{"opuser", "mgr_wb"}, {"opuser_uuid", token}, {"id", 9999}}),
              (json{{"r", 0}}));
    EXPECT_EQ(
        server_.Call("remove_blife", {{"opuser", "mgr_wb"}, {"opuser_uuid", token}, {"id", std::stoi(rows[0][0])}}),
        (json{{"r", 0}}));
    EXPECT_TRUE(server_.Rows("SELECT ID FROM battery_life WHERE b_code = 'A'").empty());
    EXPECT_EQ(Count("remove_battery_life recv req end"), 2u);
    // Three adds and two removals; the failed add has no part in it. Draining here also lets the
    // last check of the test expect an empty queue.
    EXPECT_EQ(DrainRollUps(), 5);

    server_.Exec("DROP TABLE battery_life;");
    EXPECT_EQ(
        server_.CallRaw("remove_blife", json{{"opuser", "mgr_wb"}, {"opuser_uuid", token}, {"id", 1}}.dump()).body, "");
    EXPECT_EQ(Count("remove_battery_life exec Error"), 1u);
    EXPECT_EQ(Count("remove_battery_life recv req end"), 2u);
    EXPECT_EQ(Messages(), 0u);
}

// Six rated lives for one code and six records for one battery are sent at the same time. The sid
// differs between the latter, but a record is replaced by b_id and b_code, so they all compete for
// one row.
TEST_F(BatteryRecordRoutes, SimultaneousAddsLeaveOneRow) {
    const std::string token = server_.Session("mgr_wb", "部门经理");
    std::vector<std::future<json>> answers;
    for (int i = 0; i < 6; ++i) {
        const std::string value = std::to_string(100 + i);
        // The value is copied because it ends with each turn of the loop, while the token is
        // captured by reference: it is declared before the futures, whose destructors wait for
        // their tasks, so it outlives them.
        answers.push_back(std::async(std::launch::async, [&, value] {
            return server_.Call("add_b_life",
                                {{"opuser", "mgr_wb"}, {"opuser_uuid", token}, {"b_code", "A"}, {"b_life", value}});
        }));
        answers.push_back(std::async(std::launch::async, [&, value] {
            return server_.Call("add_battery_base", {{"opuser", "mgr_wb"},
                                                     {"opuser_uuid", token},
                                                     {"sid", value},
                                                     {"iid", "I1"},
                                                     {"b_id", "B1"},
                                                     {"b_code", "A"}});
        }));
    }
    // Waits for all twelve answers before the tables are counted.
    for (auto& answer : answers) EXPECT_EQ(answer.get(), (json{{"r", 0}}));
    EXPECT_EQ(server_.Rows("SELECT COUNT(*) FROM battery_life"), (Table{{"1"}}));
    EXPECT_EQ(server_.Rows("SELECT COUNT(*) FROM battery_base"), (Table{{"1"}}));
    // Every rated-life add sends its message, even where a later one replaced its row; the battery
    // records send none.
    EXPECT_EQ(Messages(), 6u);
}

TEST_F(BatteryRecordRoutes, RatedLifeList) {
    // The rows get IDs 1 to 5 in this order. The last has no code and is missing from every list,
    // even the unfiltered one, which totals 4.
    server_.Exec(
        "INSERT INTO battery_life (b_code, b_life) VALUES ('A12', '100'), ('B12', '200'), ('AX3', 'x'), "
        "('A_3', '50'), (NULL, '1');");
    const auto list = [&](const std::string& code) {
        return server_.CallRaw("get_b_life", json{{"b_code", code}}.dump()).body;
    };
    EXPECT_EQ(list(""), R"({"data":[{"id":4,"b_code":"A_3","b_life":"50"},{"id":3,"b_code":"AX3","b_life":"x"},)"
                        R"({"id":2,"b_code":"B12","b_life":"200"},{"id":1,"b_code":"A12","b_life":"100"}],"total":4})");
    EXPECT_EQ(list("12"), R"({"data":[{"id":2,"b_code":"B12","b_life":"200"},)"
                          R"({"id":1,"b_code":"A12","b_life":"100"}],"total":2})");
    // The filter matches anywhere in the code and its underscore stands for any one character, as
    // in SQL LIKE, so "A_3" finds AX3 too.
    EXPECT_EQ(list("A_3"), R"({"data":[{"id":4,"b_code":"A_3","b_life":"50"},)"
                           R"({"id":3,"b_code":"AX3","b_life":"x"}],"total":2})");
    EXPECT_EQ(list("ZZ"), R"({"data":null,"total":0})");
    EXPECT_EQ(Count("get_battery_life recv req end"), 4u);
    server_.Exec("DROP TABLE battery_life;");
    // A table that cannot be read gives the same answer as a list without matches.
    EXPECT_EQ(list(""), R"({"data":null,"total":0})");
}

TEST_F(BatteryRecordRoutes, BatteryToInstrument) {
    const std::string token = server_.Session("admin_rd", "系统管理员");
    const auto add = [&](const char* b_id, const char* b_code, const char* sid) {
        return server_.CallRaw("add_battery_base", json{{"opuser", "admin_rd"},
                                                        {"opuser_uuid", token},
                                                        {"sid", sid},
                                                        {"iid", "I1"},
                                                        {"b_id", b_id},
                                                        {"b_code", b_code}}
                                                       .dump());
    };
    const char* kAll = "SELECT ID, b_id, b_code, sid, iid FROM battery_base ORDER BY ID";
    EXPECT_EQ(add("B1", "C1", "S1").body, R"({"r":0})");
    EXPECT_EQ(add("B2", "C1", "S2").body, R"({"r":0})");  // same code, another battery: both stay
    EXPECT_EQ(add("B1", "C1", "S3").body, R"({"r":0})");  // the same battery: replaced, new ID
    EXPECT_EQ(add("", "", "S4").body, R"({"r":0})");
    EXPECT_EQ(add("", "", "S5").body, R"({"r":0})");  // empty texts match exactly too
    // Five adds leave three rows: ID 3 replaced 1 and ID 5 replaced 4, and the IDs given up are
    // not used again.
    EXPECT_EQ(server_.Rows(kAll),
              (Table{{"2", "B2", "C1", "S2", "I1"}, {"3", "B1", "C1", "S3", "I1"}, {"5", "", "", "S5", "I1"}}));
    EXPECT_EQ(Messages(), 0u);

    // A failed insert keeps the record it would have replaced.
    if (test::OnTds()) GTEST_SKIP() << "SQLite backend: the failure comes from a SQLite trigger";
    server_.Exec(
        "CREATE TRIGGER refuse_s9 BEFORE INSERT ON battery_base WHEN NEW.sid = 'S9' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    // Names the battery of ID 3, so a replacement that was only half undone would leave two rows
    // instead of three.
    const auto reply = add("B1", "C1", "S9");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "");
    EXPECT_EQ(Count("add_battery_base exec Error"), 1u);
    EXPECT_EQ(Count("add_battery_base recv req end"), 5u);
    EXPECT_EQ(server_.Rows(kAll).size(), 3u);

    const auto remove = [&](int id) {
        return server_
            .CallRaw("remove_battery_base", json{{"opuser", "admin_rd"}, {"opuser_uuid", token}, {"id", id}}.dump())
            .body;
    };
    EXPECT_EQ(remove(5), R"({"r":0})");
    // As with rated lives, removing an ID that does not exist is answered as done.
    EXPECT_EQ(remove(99), R"({"r":0})");
    EXPECT_EQ(server_.Rows(kAll), (Table{{"2", "B2", "C1", "S2", "I1"}, {"3", "B1", "C1", "S3", "I1"}}));
    EXPECT_EQ(Messages(), 0u);

    server_.Exec("DROP TABLE battery_base;");
    EXPECT_EQ(remove(2), "");
    EXPECT_EQ(Count("remove_battery_base exec Error"), 1u);
    EXPECT_EQ(Count("remove_battery_base recv req end"), 2u);
}

TEST_F(BatteryRecordRoutes, BatteryToInstrumentList) {
    // "12" stands in a different column of each of the first four rows (b_id, b_code, sid, iid),
    // so a filter applied to the wrong column returns the wrong ID. The fifth row has no b_id and
    // is not listed even without a filter.
    server_.Exec(
        "INSERT INTO battery_base (b_id, b_code, sid, iid) VALUES ('B120', 'C1', 'S1', 'I1'), "
        "('B2', 'C12', 'S2', 'I1'), ('B3', 'C3', 'S12', 'I2'), ('B4', 'C4', 'S4', 'I12'), (NULL, 'C5', 'S5', 'I5');");
    // Returns the IDs in the order answered, newest first, and checks on every call that the total
    // agrees with the rows. Null data becomes an empty vector, so the exact form of an empty
    // answer is checked on the raw body further down.
    const auto ids = [&](const json& filter) {
        const auto answer = server_.Call("get_battery_base", filter);
        std::vector<int> out;
        if (!answer["data"].is_null()) {
            for (const auto& row : answer["data"]) out.push_back(row["id"].get<int>());
        }
        EXPECT_EQ(answer["total"].get<std::size_t>(), out.size()) << filter.dump();
        return out;
    };
    using V = std::vector<int>;
    EXPECT_EQ(ids(json::object()), (V{4, 3, 2, 1}));
    EXPECT_EQ(ids({{"sid", "12"}}), V{3});
    EXPECT_EQ(ids({{"iid", "12"}}), V{4});
    EXPECT_EQ(ids({{"b_id", "12"}}), V{1});
    EXPECT_EQ(ids({{"b_code", "12"}}), V{2});
    // Filters are combined with AND: iid "1" fits rows 1, 2 and 4, b_code "C1" fits rows 1 and 2,
    // which leaves 2 and 1.
    EXPECT_EQ(ids({{"iid", "1"}, {"b_code", "C1"}}), (V{2, 1}));
    // The underscore takes the place of the 1 in B120; B2 has no character between B and 2 and
    // does not match.
    EXPECT_EQ(ids({{"b_id", "B_2"}}), V{1});
    EXPECT_EQ(ids({{"sid", "none"}}), V{});
    EXPECT_EQ(server_.CallRaw("get_battery_base", R"({"b_id":"B3"})").body,
              R"({"data":[{"id":3,"sid":"S12","iid":"I2","b_id":"B3","b_code":"C3"}],"total":1})");
    EXPECT_EQ(server_.CallRaw("get_battery_base", R"({"b_id":"none"})").body, R"({"data":null,"total":0})");
    server_.Exec("DROP TABLE battery_base;");
    EXPECT_EQ(server_.CallRaw("get_battery_base", "{}").body, R"({"data":null,"total":0})");
}

}  // namespace
}  // namespace vesk::batteries
