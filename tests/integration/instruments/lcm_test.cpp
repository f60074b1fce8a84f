// The repair and note registers through the server: the write rules in their order, the paged
// lists, the exclusive time bounds and the 12-hour edit flag on an injected clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/route_server.hpp"

namespace vesk::test {
namespace {

using nlohmann::json;
using Table = std::vector<std::vector<std::string>>;

/// One register: its routes and how its rows read back.
struct Register {
    // Route for all writes; oper_type picks the kind: 1 adds, 2 updates, 3 deletes.
    const char* post;
    const char* list;
    const char* rows;  ///< every stored column but ID, by ID
    json extra;        ///< the register's own request fields
};

// The request's applicanter is stored in [user] and its note in repair_context. The rows query
// lists the columns in the order that the full-row comparisons expect.
const Register kRepair{"postLcm",
                       "getLcm",
                       "SELECT sid, iid, repair_cnt, repair_level, repair_context, [time], [user] "
                       "FROM life_cycle_manager ORDER BY ID",
                       {{"repair_cnt", "2"}, {"repair_level", "3"}, {"applicanter", "Wang"}, {"note", "seal"}}};
// The op_user field is the stored name. It is apart from opuser, the account that Post() sends
// together with the session token.
const Register kNote{"postLcm_ex",
                     "getLcm_ex",
                     "SELECT sid, iid, note, [time], op_user FROM life_cycle_manager_ex ORDER BY ID",
                     {{"op_user", "Wang"}, {"note", "seal"}}};

// Runs both registers against one server with a clock set by hand. Post() builds a complete valid
// write from defaults, so a test names only the fields it wants to differ, and Rows() reads the
// table straight from the database to show what the write really did.
class LcmTest : public ::testing::Test {
  protected:
    LcmTest() {
        // Tests expect exactly this time back as the stamp of an added row, and the 12-hour edit
        // flag is counted back from it.
        srv_.clock().Set(LocalTime(2024, 3, 7, 9, 5, 1));
        token_ = srv_.Session("eng", "区域工程师");
    }

    // Later updates overwrite earlier keys: first the defaults, then the register's own fields,
    // then the caller's body. A body with series "S2" thus replaces "S1", and one with its own
    // opuser_uuid replaces the token.
    json Post(const Register& reg, json body) const {
        json full = {{"opuser", "eng"}, {"opuser_uuid", token_}, {"series", "S1"}, {"instrument_id", "I1"}};
        full.update(reg.extra);
        full.update(body);
        return srv_.Call(reg.post, full);
    }
    // The fixed order by ID lets a test compare the whole table with an earlier copy.
    Table Rows(const Register& reg) const { return srv_.Rows(reg.rows); }

    RouteServer srv_;
    std::string token_;
};

TEST_F(LcmTest, WriteOutcomesOfBothRegisters) {
    // The IDs used below rely on each register starting empty: the row added first gets ID 1 in
    // its own table.
    for (const Register* reg : {&kRepair, &kNote}) {
        const std::string post = reg->post;
        // An add stores the server's time, not the request's.
        EXPECT_EQ(Post(*reg, {{"oper_type", 1}, {"time", "1999-01-01 00:00:00"}}), json::parse(R"({"r":0})")) << post;
        // This copy is what the table must still hold after each of the failing writes below.
        const Table added = Rows(*reg);
        ASSERT_EQ(added.size(), 1u) << post;
        EXPECT_EQ(added[0][0], "S1");
        // The time is searched for and not indexed because its column differs: sixth in the repair
        // register, fourth in the note register.
        EXPECT_NE(std::find(added[0].begin(), added[0].end(), "2024-03-07 09:05:01"), added[0].end()) << post;
        if (reg == &kRepair) {
            EXPECT_EQ(added[0],
                      (std::vector<std::string>{"S1", "I1", "2", "3", "seal", "2024-03-07 09:05:01", "Wang"}));
        }

        // r is the expected result code. logged is a text the log must contain, or null when none
        // is checked, and end_line says whether the request adds one end line to the log.
        struct Case {
            const char* name;
            json body;
            int r;
            const char* logged;
            bool end_line;
        };
        // Result 1 means an update found no record with that ID and pair: ID 1 exists, but under
        // S1 and not S2. Result -1 is a refused request. An id sent as the JSON number 1 is
        // refused with the same message as the text "1a", so ids must be sent as text. The two
        // cases with a bad session are the ones that stop before the end line.
        const Case cases[] = {
            {"update naming another series", {{"oper_type", 2}, {"id", "1"}, {"series", "S2"}}, 1, nullptr, true},
            {"update of a missing record", {{"oper_type", 2}, {"id", "77"}}, 1, nullptr, true},
            {"id as a number", {{"oper_type", 3}, {"id", 1}}, -1, "update lcm req id ==0", true},
            {"update with id text that is no number",
             {{"oper_type", 2}, {"id", "1a"}},
             -1,
             "update lcm req id ==0",
             true},
            {"both pair members empty",
             {{"oper_type", 1}, {"series", ""}, {"instrument_id", ""}},
             -1,
             "add or update lcm req Series InstrumentID is null",
             true},
            {"unknown operation", {{"oper_type", 4}, {"id", "1"}}, -1, nullptr, true},
            {"wrong token", {{"oper_type", 1}, {"opuser_uuid", "not-the-token"}}, -1, nullptr, false},
            {"user without a session", {{"oper_type", 1}, {"opuser", "ghost"}}, -1, nullptr, false},
        };
        for (const auto& c : cases) {
            // Earlier cases have already logged end lines, so only the growth across this call
            // counts. The search for "postLcm recv req end" does not pick up postLcm_ex, since
            // "_ex" stands between the name and the rest.
            const std::size_t ends = Occurrences(srv_.Lines(), post + " recv req end");
            EXPECT_EQ(Post(*reg, c.body)["r"], c.r) << post << ": " << c.name;
            EXPECT_EQ(Rows(*reg), added) << post << ": " << c.name;
            const std::string lines = srv_.Lines();
            if (c.logged) {
                EXPECT_NE(lines.find(c.logged), std::string::npos) << post << ": " << c.name;
            }
            EXPECT_EQ(Occurrences(lines, post + " recv req end"), ends + (c.end_line ? 1 : 0))
                << post << ": " << c.name;
        }

        // A delete of a missing ID is done; so is one without a pair.
        EXPECT_EQ(Post(*reg, {{"oper_type", 3}, {"id", "99"}})["r"], 0) << post;
        // Result 0 for ID 99 therefore does not mean that a row was removed.
        EXPECT_EQ(Rows(*reg), added) << post;

        // An update naming the record's pair restamps it with the server's time.
        srv_.clock().Set(LocalTime(2024, 3, 8, 10, 0, 0));
        // Post() reads token_ at each call, so the new session's token replaces the old one here.
        token_ = srv_.Session("eng", "区域工程师");
        // The pair S1 and I1 comes from the defaults in Post(), which is what lets this update
        // match. A time of "x" is no date and still does no harm, because the server's time is
        // stored in its place.
        EXPECT_EQ(Post(*reg, {{"oper_type", 2}, {"id", "1"}, {"note", "new"}, {"time", "x"}})["r"], 0) << post;
        const Table updated = Rows(*reg);
        EXPECT_NE(std::find(updated[0].begin(), updated[0].end(), "2024-03-08 10:00:00"), updated[0].end()) << post;
        EXPECT_NE(std::find(updated[0].begin(), updated[0].end(), "new"), updated[0].end()) << post;

        // The same empty pair made an add fail above; a delete goes by the ID alone.
        EXPECT_EQ(Post(*reg, {{"oper_type", 3}, {"id", "1"}, {"series", ""}, {"instrument_id", ""}})["r"], 0) << post;
        EXPECT_TRUE(Rows(*reg).empty()) << post;
        // The statements are printed before they run.
        EXPECT_NE(srv_.Lines().find(reg == &kRepair ? "DELETE FROM [life_cycle_manager] WHERE [ID]=?"
                                                    : "DELETE FROM [life_cycle_manager_ex] WHERE [ID]=?"),
                  std::string::npos);
        // Put the clock and the session back, as the next register's add is checked against
        // 09:05:01 on 7 March again.
        srv_.clock().Set(LocalTime(2024, 3, 7, 9, 5, 1));
        token_ = srv_.Session("eng", "区域工程师");
    }
}

TEST_F(LcmTest, RepairNumbersAndTheirLimits) {
    // Text that is no number is stored as 0, and a negative level is kept as it is. One empty
    // member of the pair is accepted; only both empty are refused.
    EXPECT_EQ(
        Post(kRepair, {{"oper_type", 1}, {"repair_cnt", "x"}, {"repair_level", "-4"}, {"instrument_id", ""}})["r"], 0);
    EXPECT_EQ(Rows(kRepair)[0], (std::vector<std::string>{"S1", "", "0", "-4", "seal", "2024-03-07 09:05:01", "Wang"}));
    // A count the column cannot hold fails the write.
    EXPECT_EQ(Post(kRepair, {{"oper_type", 1}, {"repair_cnt", "3000000000"}})["r"], -1);
    // The value 3000000000 is above 2147483647, the largest signed 32-bit number. Unlike "x" it is
    // not turned into 0 but reaches the database, and the error is logged from running the
    // statement.
    EXPECT_NE(srv_.Lines().find("postLcm Exec Error:"), std::string::npos);
    EXPECT_EQ(Rows(kRepair).size(), 1u);
}

TEST_F(LcmTest, PagesNewestFirstWithTotals) {
    std::string values;
    // Row i has day i of January, count i and, as the table starts empty, ID i, so one number
    // identifies a row in every check below.
    for (int i = 1; i <= 25; ++i) {
        char row[160];
        std::snprintf(row, sizeof row, "%s('S1', 'I%d', %d, 1, 'r%d', '2024-01-%02d 08:00:00', 'u')", i == 1 ? "" : ",",
                      i, i, i, i);
        values += row;
    }
    srv_.Exec(
        "INSERT INTO life_cycle_manager (sid, iid, repair_cnt, repair_level, repair_context, [time], [user]) "
        "VALUES " +
        values + ";");
    const json page3 = srv_.Call("getLcm", {{"opuser", "eng"}, {"index", 3}, {"count", 10}});
    EXPECT_EQ(page3["total"], 25);
    ASSERT_EQ(page3["data"].size(), 5u);
    // Pages 1 and 2 hold rows 25 to 6, so page 3 starts at row 5 and entry i is row 5 - i.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(page3["data"][i]["id"], std::to_string(5 - i));
        EXPECT_EQ(page3["data"][i]["repair_cnt"], std::to_string(5 - i));
    }
    // The ID and both numbers are sent as text. The edit flag is false because January is long
    // past the 12 hours before the clock's 7 March.
    EXPECT_EQ(page3["data"][0], json::parse(R"({"id":"5","series":"S1","instrument_id":"I5","repair_cnt":"5",
        "repair_level":"1","applicanter":"u","note":"r5","time":"2024-01-05 08:00:00","if_show_op":false})"));
    // Three pages of 10 cover 30 places, more than the 25 rows. A count of 0 on the next line gets
    // the same answer: null data with the true total. Neither request names a user, and both are
    // still answered.
    EXPECT_EQ(srv_.Call("getLcm", {{"index", 4}, {"count", 10}}), json::parse(R"({"data":null,"total":25})"));
    EXPECT_EQ(srv_.Call("getLcm", {{"index", 1}, {"count", 0}}), json::parse(R"({"data":null,"total":25})"));

    // A page before the first one is refused by the database: no body, no end line.
    const std::size_t ends = Occurrences(srv_.Lines(), "getLcm recv req end");
    // The raw call is needed because an empty body is not JSON. The status stays 200, so only the
    // missing body tells a client of the failure.
    const auto refused = srv_.CallRaw("getLcm", R"({"index":0,"count":10})");
    EXPECT_EQ(refused.status, 200);
    EXPECT_EQ(refused.body, "");
    EXPECT_NE(srv_.Lines().find("getLcm Query Error"), std::string::npos);
    EXPECT_EQ(Occurrences(srv_.Lines(), "getLcm recv req end"), ends);
    // So is a bound that is no date-time, at the count.
    EXPECT_EQ(srv_.CallRaw("getLcm", R"({"index":1,"count":10,"beginTime":"soon"})").body, "");
    // The word "count" in the message tells the two failures apart: a bad bound already breaks the
    // counting statement, while page 0 gets past it and fails when the rows are read.
    EXPECT_NE(srv_.Lines().find("getLcm count Query Error"), std::string::npos);
}

TEST_F(LcmTest, FiltersAreExclusiveAndPartial) {
    srv_.Exec(
        "INSERT INTO life_cycle_manager_ex (sid, iid, note, [time], op_user) VALUES "
        "('NB123', 'A-1', 'n1', '2024-02-01 00:00:00', 'u'), ('NB124', 'A-2', 'n2', '2024-02-02 00:00:00', 'u'), "
        "('XB123', 'B-1', 'n3', '2024-02-03 00:00:00', 'u'), ('NB125', 'A-1', 'n4', '2024-02-04 00:00:00', 'u');");
    // Packs the total and the notes into one text such as "2:n3 n2 ", so that a single comparison
    // covers how many match, which ones and in what order. Null data adds no notes.
    const auto notes = [&](json filter) {
        filter["index"] = 1;
        filter["count"] = 10;
        const json answer = srv_.Call("getLcm_ex", filter);
        std::string out = std::to_string(answer["total"].get<int>()) + ":";
        if (!answer["data"].is_null()) {
            for (const auto& d : answer["data"]) out += d["note"].get<std::string>() + " ";
        }
        return out;
    };
    EXPECT_EQ(notes(json::object()), "4:n4 n3 n2 n1 ");
    // The bounds are the exact times of n1 and n4, and both rows drop out.
    EXPECT_EQ(notes({{"beginTime", "2024-02-01 00:00:00"}, {"endTime", "2024-02-04 00:00:00"}}), "2:n3 n2 ");
    // NB123, NB124 and NB125 contain NB12 and XB123 does not, so n3 is missing. Adding the
    // instrument id A-1 on the next line also removes n2, which has A-2.
    EXPECT_EQ(notes({{"sid", "NB12"}}), "3:n4 n2 n1 ");
    EXPECT_EQ(notes({{"sid", "NB12"}, {"iid", "A-1"}}), "2:n4 n1 ");
    EXPECT_EQ(notes({{"sid", "X_12"}}), "1:n3 ");  // "_" keeps its pattern meaning
}

TEST_F(LcmTest, EditFlagFollowsTheClockInEveryDateForm) {
    // Now is 2024-03-07 09:05:01.
    srv_.Exec(
        "INSERT INTO life_cycle_manager_ex (sid, iid, note, [time], op_user) VALUES "
        "('S', 'I', 'future', '2024-03-07 10:00:00', 'u'), "
        "('S', 'I', '11h59', '2024-03-06 21:06:01', 'u'), "
        "('S', 'I', '12h', '2024-03-06 21:05:01', 'u'), "
        "('S', 'I', 'old', '2023-12-01 00:00:00', 'u');");
    // These settings give the user dmy the date form 07/Mar/2024, checked at the end of the loop.
    // The stored times are the same for both users.
    model::page_setting_req english;
    english.r1 = english.r2 = "1";
    english.r3 = "3";
    english.r4 = true;
    srv_.services().page_settings.Set("dmy", english);
    for (const char* user : {"eng", "dmy"}) {
        const json answer = srv_.Call("getLcm_ex", {{"opuser", user}, {"index", 1}, {"count", 10}});
        ASSERT_EQ(answer["data"].size(), 4u) << user;
        std::string flags;
        for (const auto& d : answer["data"]) {
            flags += d["note"].get<std::string>() + "=" + (d["if_show_op"].get<bool>() ? "1" : "0") + " ";
        }
        // Twelve hours before 09:05:01 is 21:05:01 the evening before. A row of exactly that time
        // is no longer editable, one a minute younger still is, and a time in the future counts as
        // recent. The flags must agree for both users, so the form in which a time is shown may
        // not influence them.
        EXPECT_EQ(flags, "future=1 11h59=1 12h=0 old=0 ") << user;
        const std::string first = answer["data"][0]["time"];
        EXPECT_EQ(first, std::string(user) == "eng" ? "2024-03-07 10:00:00" : "07/Mar/2024 10:00:00");
    }
}

TEST_F(LcmTest, UnreadableRowIsLeftOutButCounted) {
    // The row with the NULL count is the newer one and so is read first. Reading has to go on
    // after its failure, or "ok" would never be reached. The total is 2 because counting does not
    // look at the column.
    srv_.Exec(
        "INSERT INTO life_cycle_manager (sid, iid, repair_cnt, repair_level, repair_context, [time], [user]) VALUES "
        "('S', 'I', 1, 1, 'ok', '2024-03-01 00:00:00', 'u'), ('S', 'I', NULL, 1, 'bad', '2024-03-02 00:00:00', 'u');");
    const json answer = srv_.Call("getLcm", {{"index", 1}, {"count", 10}});
    EXPECT_EQ(answer["total"], 2);
    ASSERT_EQ(answer["data"].size(), 1u);
    EXPECT_EQ(answer["data"][0]["note"], "ok");
    EXPECT_NE(srv_.Lines().find("getLcm scan Error"), std::string::npos);
}

}  // namespace
}  // namespace vesk::test
