/*
 * Tests the register of authorizations: adding, changing, deleting, renewing in a batch, and
 * listing. A write goes through postAuth or batchAuth into AUTHINFO and adds entries to the user
 * history, and a background task then copies it to analysis_result_authorize, called the mirror
 * here. Since that task may still run when the answer arrives, a test has to wait for idle tasks
 * before it reads the mirror. Times come from the server's clock, which the tests set to fixed
 * moments. An answer of 0 means done, 1 a pair that is already taken, and -1 a refusal or failure.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/route_server.hpp"

namespace vesk::test {
namespace {

using nlohmann::json;
using Table = std::vector<std::vector<std::string>>;

constexpr const char* kAuthAdmin = "授权管理员";

// Holds the server, an administrator's session and readers for the three tables a write touches.
// The readers query the database directly and order by ID, so tests can address rows and columns
// by index.
class AuthTest : public ::testing::Test {
  protected:
    explicit AuthTest(std::string_view seed = {}) : srv_(seed) {
        // The clock is set before the session is opened, so the session belongs to the test's
        // time. Tests that move the clock later open a new session in the same order.
        srv_.clock().Set(LocalTime(2024, 3, 7, 9, 5, 1));
        token_ = srv_.Session("auth", kAuthAdmin);
    }

    // Works on its own copy and overwrites user and token; a test that needs other credentials has
    // to put them in afterwards.
    json Admin(json body) const {
        body["opuser"] = "auth";
        body["opuser_uuid"] = token_;
        return body;
    }
    /// Calls a write route and waits for the mirror task it may start.
    int Post(const std::string& route, json body) {
        const int r = srv_.Call(route, Admin(std::move(body)))["r"];
        // Without this wait a test could read the mirror before the task has written it. A timeout
        // is reported as a failure, but the answer is still returned.
        EXPECT_TRUE(srv_.services().tasks.WaitIdle(std::chrono::seconds(10)));
        return r;
    }
    // The pair and operation 1 are set last, so `more` can only supply the other fields.
    int Add(const std::string& series, const std::string& instrument, json more = json::object()) {
        more["oper_type"] = 1;
        more["series"] = series;
        more["instrument_id"] = instrument;
        return Post("postAuth", more);
    }
    // Column indexes used by the tests: 3 authorization date, 4 expiry, 5 area code, 6 country, 7
    // longitude, 8 latitude, 9 count, 10 work word, 11 authorizer, 12 applicant, 13 note.
    Table Records() const {
        return srv_.Rows(
            "SELECT ID,[6500],[6501],[6502],[6503],[6504],[6505],[6506],[6507],[6508],[6509],[6510],[6511],[6512] "
            "FROM AUTHINFO ORDER BY ID");
    }
    // Indexes here differ from those of Records after the expiry: 5 longitude, 6 latitude, 7 work
    // word, 8 authorizer, 9 well name. A NULL is read as the text "NULL".
    Table Mirror() const {
        return srv_.Rows(
            "SELECT ID,series,instrument_id,auth_date,expire_date,longitude,latitude,auth_mark,authorizer,wellname "
            "FROM analysis_result_authorize ORDER BY ID");
    }
    // Index 3 is the readable text, which names the pair and the expiry.
    Table History() const { return srv_.Rows("SELECT username,time,op_type,op_text FROM user_op_history ORDER BY ID"); }

    RouteServer srv_;
    std::string token_;
};

TEST_F(AuthTest, AddStoresDefaultsAndYearAndIsMirroredOnce) {
    // The two dates are sent on purpose with values that must not be stored: an add takes its
    // dates from the clock.
    const json add = {{"oper_type", 1},    {"series", "S1"},     {"instrument_id", "I1"},
                      {"auth_count", "3"}, {"auth_date", "x"},   {"expire_date", "2030-01-01 00:00:00"},
                      {"area_code", ""},   {"longitude", ""},    {"latitude", ""},
                      {"auth_mark", ""},   {"authorizer", "Li"}, {"applicanter", "Wang"},
                      {"note", "n"},       {"country", "CN"}};
    EXPECT_EQ(Post("postAuth", add), 0);
    // The expiry is 366 days after the clock's 2024-03-07, hence 2025-03-08 at the same time of
    // day. The count 3 is stored as 4, one more than was sent, and the empty area code,
    // coordinates and work word become 0.
    EXPECT_EQ(Records(), (Table{{"1", "S1", "I1", "2024-03-07 09:05:01", "2025-03-08 09:05:01", "0", "CN", "0", "0",
                                 "4", "0", "Li", "Wang", "n"}}));
    EXPECT_EQ(History(), (Table{{"auth", "2024-03-07 09:05:01", "2",
                                 "新增授权信息：仪器系列号:S1, 编码:I1, 授权到期时间：2025-03-08 09:05:01"}}));
    EXPECT_EQ(Mirror(),
              (Table{{"1", "S1", "I1", "2024-03-07 09:05:01", "2025-03-08 09:05:01", "0", "0", "0", "Li", "NULL"}}));

    // The same pair again is refused and leaves no trace.
    EXPECT_EQ(Post("postAuth", add), 1);
    EXPECT_EQ(Records().size(), 1u);
    EXPECT_EQ(History().size(), 1u);
    EXPECT_EQ(Mirror().size(), 1u);

    const json list = srv_.Call("getAuth", Admin({{"index", 1}, {"count", 10}}));
    // The list turns a stored 0 in the area code and the coordinates back into an empty text, but
    // the work word stays "0".
    EXPECT_EQ(list, json::parse(R"({"data":[{"id":"1","series":"S1","instrument_id":"I1",
        "auth_date":"2024-03-07 09:05:01","expire_date":"2025-03-08 09:05:01","area_code":"","country":"CN",
        "longitude":"","latitude":"","auth_count":"4","auth_mark":"0","authorizer":"Li","applicanter":"Wang",
        "note":"n"}],"total":1})"));
    const std::string lines = srv_.Lines();
    // The refused second add also logs its end line, so two are expected.
    EXPECT_EQ(Occurrences(lines, "postAuth recv req end"), 2u);
    EXPECT_EQ(Occurrences(lines, "getAuth recv req end"), 1u);
}

TEST_F(AuthTest, AddWithOneHalfOfThePairAndAnAreaCodeWithBlanks) {
    // One half of the pair is enough. The area code is read as a number with blanks and a plus
    // sign allowed, so " +12 " is stored as 12.
    EXPECT_EQ(Add("S9", "", {{"area_code", " +12 "}}), 0);
    const Table rows = Records();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][2], "");
    EXPECT_EQ(rows[0][5], "12");
    EXPECT_EQ(rows[0][9], "1");  // no count sent: stored 1
}

TEST_F(AuthTest, RefusalsWriteNothing) {
    // Gives the change cases an existing record with id 1, and the comparisons below something
    // that could be damaged.
    EXPECT_EQ(Add("S1", "I1"), 0);
    const std::string manager = srv_.Session("boss", "部门经理");
    // One refused request: `body` is laid over an administrator's request, `logged` is a text
    // expected in the log, and `end_line` says whether the end line still appears. It is missing
    // when the session or the role is refused, and present when the request fails a later check.
    struct Case {
        const char* name;
        json body;
        const char* logged;  // nullptr: nothing in particular
        bool end_line;
    };
    const Case cases[] = {
        {"wrong token", {{"oper_type", 1}, {"series", "S2"}, {"opuser_uuid", "nope"}}, nullptr, false},
        {"not an administrator",
         {{"oper_type", 1}, {"series", "S2"}, {"opuser", "boss"}, {"opuser_uuid", manager}},
         nullptr,
         false},
        {"change without a number",
         {{"oper_type", 2}, {"id", "abc"}, {"series", "S2"}},
         "update authinfo req id ==0",
         true},
        {"delete without id", {{"oper_type", 3}}, "update authinfo req id ==0", true},
        {"unknown operation", {{"oper_type", 4}, {"id", "1"}, {"series", "S2"}}, nullptr, true},
        {"no pair",
         {{"oper_type", 1}, {"series", ""}, {"instrument_id", ""}},
         "add or update authinfo req Series InstrumentID is null",
         true},
        {"area code not a number",
         {{"oper_type", 1}, {"series", "S2"}, {"area_code", "12a"}},
         "postAuth Exec Error:",
         true},
        {"unreadable expiry on a change",
         {{"oper_type", 2}, {"id", "1"}, {"series", "S1"}, {"expire_date", "soon"}},
         "postAuth Exec Error:",
         true},
    };
    const Table records = Records();
    const Table mirror = Mirror();
    for (const auto& c : cases) {
        const std::size_t ends = Occurrences(srv_.Lines(), "postAuth recv req end");
        json body = Admin(json::object());
        // Applied after Admin, so that a case can replace the user and the token as well.
        body.update(c.body);
        EXPECT_EQ(srv_.Call("postAuth", body), json::parse(R"({"r":-1})")) << c.name;
        // Waits although no task is expected; otherwise a mirror change made by mistake could come
        // too late for the comparison.
        ASSERT_TRUE(srv_.services().tasks.WaitIdle(std::chrono::seconds(10)));
        EXPECT_EQ(Records(), records) << c.name;
        // The single entry belongs to the add at the start of the test.
        EXPECT_EQ(History().size(), 1u) << c.name;
        EXPECT_EQ(Mirror(), mirror) << c.name;
        const std::string lines = srv_.Lines();
        if (c.logged) {
            EXPECT_NE(lines.find(c.logged), std::string::npos) << c.name;
        }
        // Compared with the count taken before this case, because the log keeps growing through
        // the loop.
        EXPECT_EQ(Occurrences(lines, "postAuth recv req end"), ends + (c.end_line ? 1 : 0)) << c.name;
    }
}

TEST_F(AuthTest, ChangeKeepsItsPairAndCannotTakeAnother) {
    EXPECT_EQ(Add("S1", "I1", {{"longitude", "116.1"}}), 0);
    EXPECT_EQ(Add("S2", "I2"), 0);
    srv_.clock().Set(LocalTime(2024, 4, 1, 10, 0, 0));
    // Replaces token_ with that of a session opened at the new time; Admin sends whatever token_
    // holds at the moment of the call.
    token_ = srv_.Session("auth", kAuthAdmin);
    const json change = {{"oper_type", 2},        {"id", "1"},         {"series", "S1"},
                         {"instrument_id", "I1"}, {"auth_count", "3"}, {"expire_date", "2026-01-02 03:04:05"},
                         {"longitude", "117.5"},  {"auth_mark", "7"},  {"authorizer", "Zhao"},
                         {"area_code", "86"}};
    // The record already holds this pair itself, which must not count as a duplicate.
    EXPECT_EQ(Post("postAuth", change), 0);
    // A change takes the expiry from the request, unlike an add, and sets the authorization date
    // to the current time. Fields not sent are reset too: the country becomes empty and the
    // latitude 0. The count is again one more than the 3 sent.
    EXPECT_EQ(Records()[0], (std::vector<std::string>{"1", "S1", "I1", "2024-04-01 10:00:00", "2026-01-02 03:04:05",
                                                      "86", "", "117.5", "0", "4", "7", "Zhao", "", ""}));
    EXPECT_EQ(History().back()[3], "修改授权信息：仪器系列号:S1, 编码:I1, 授权到期时间：2026-01-02 03:04:05");
    // The mirror row follows the change in dates, longitude, work word and authorizer and keeps
    // its ID.
    const Table mirror = Mirror();
    EXPECT_EQ(mirror[0], (std::vector<std::string>{"1", "S1", "I1", "2024-04-01 10:00:00", "2026-01-02 03:04:05",
                                                   "117.5", "0", "7", "Zhao", "NULL"}));
    EXPECT_EQ(mirror[1][8], "");  // the other pair's row is untouched

    json onto = change;
    onto["series"] = "S2";
    onto["instrument_id"] = "I2";
    // S2 with I2 belongs to record 2, so record 1 cannot take it; the answer is the same 1 as for
    // a repeated add.
    EXPECT_EQ(Post("postAuth", onto), 1);
    EXPECT_EQ(Records()[0][1], "S1");
    // Two adds and one change; the refused change has left no entry.
    EXPECT_EQ(History().size(), 3u);
}

// A typed expiry is stored as the date-time it names, in whole seconds, and reads back as that
// date-time on both engines, with day and month never swapped; a text that is no date-time is
// refused alike.
TEST_F(AuthTest, TypedExpiryReadsBackAsTheSameDateTime) {
    EXPECT_EQ(Add("S1", "I1"), 0);
    // Pairs of typed and stored text. Fractions of a second are cut, a trailing Z does not shift
    // the hours, a date alone means midnight, and an empty text becomes the start of 1900. The
    // empty text must stay last, because the refusals further down expect its value still to be
    // stored.
    const std::pair<const char*, const char*> cases[] = {
        {"2026-01-02 03:04:05", "2026-01-02 03:04:05"},
        {"2026/1/2 3:04:05", "2026-01-02 03:04:05"},
        {"2026-01-02", "2026-01-02 00:00:00"},
        {"2026-01-02T03:04:05.5Z", "2026-01-02 03:04:05"},
        {"2030-01-02 23:59:59.999", "2030-01-02 23:59:59"},  // not rounded into the next day
        {"9999-12-31 23:59:59.999", "9999-12-31 23:59:59"},  // not refused by SQL Server
        {"20260102", "2026-01-02 00:00:00"},
        {"", "1900-01-01 00:00:00"},
    };
    for (const auto& [typed, stored] : cases) {
        // Runs each text through both routes that accept an expiry, so that a single change and a
        // batch renewal cannot differ in how they read it.
        for (const bool renewal : {false, true}) {
            const int r = renewal ? Post("batchAuth", {{"expire_date", typed},
                                                       {"auth_data", {{{"series", "S1"}, {"instrument_id", "I1"}}}}})
                                  : Post("postAuth", {{"oper_type", 2},
                                                      {"id", "1"},
                                                      {"series", "S1"},
                                                      {"instrument_id", "I1"},
                                                      {"expire_date", typed}});
            EXPECT_EQ(r, 0) << typed;
            EXPECT_EQ(Records()[0][4], stored) << typed << (renewal ? " renewal" : " change");
            EXPECT_EQ(Mirror()[0][4], stored) << typed << (renewal ? " renewal" : " change");
            const json list = srv_.Call("getAuth", Admin({{"index", 1}, {"count", 10}}));
            EXPECT_EQ(list["data"][0]["expire_date"], stored) << typed;
        }
    }
    for (const char* bad : {"02/01/2026", "2026-13-01", "soon"}) {
        EXPECT_EQ(Post("postAuth", {{"oper_type", 2}, {"id", "1"}, {"series", "S1"}, {"expire_date", bad}}), -1);
        EXPECT_EQ(
            Post("batchAuth", {{"expire_date", bad}, {"auth_data", {{{"series", "S1"}, {"instrument_id", "I1"}}}}}),
            -1);
        // The value left by the last case above, which shows that neither refused request touched
        // the record.
        EXPECT_EQ(Records()[0][4], "1900-01-01 00:00:00") << bad;
    }
}

TEST_F(AuthTest, SimultaneousAddsKeepPairsUniqueAndMirrorIdsConsecutive) {
    // Sized before the threads start, so each thread writes an element of its own and no lock is
    // needed.
    std::vector<int> answers(2);
    {
        std::vector<std::thread> threads;
        for (int i = 0; i < 2; ++i) {
            threads.emplace_back([&, i] {
                answers[i] =
                    srv_.Call("postAuth", Admin({{"oper_type", 1}, {"series", "S"}, {"instrument_id", "I"}}))["r"];
            });
        }
        // The answers are read only after both threads have ended.
        for (auto& t : threads) t.join();
    }
    // Either thread may win, so the answers are sorted: one add is done and the other is refused
    // as a duplicate.
    std::sort(answers.begin(), answers.end());
    EXPECT_EQ(answers, (std::vector<int>{0, 1}));
    EXPECT_EQ(Records().size(), 1u);

    // Twenty different pairs added at once, so that their mirror tasks can overlap. They use Call
    // instead of Post, as waiting for idle tasks inside each thread would only slow the overlap.
    std::vector<std::thread> threads;
    for (int i = 0; i < 20; ++i) {
        threads.emplace_back([this, i] {
            EXPECT_EQ(srv_.Call("postAuth", Admin({{"oper_type", 1}, {"series", "P" + std::to_string(i)}}))["r"], 0);
        });
    }
    for (auto& t : threads) t.join();
    // Covers the task of the first add as well, which has not been waited for until now.
    ASSERT_TRUE(srv_.services().tasks.WaitIdle(std::chrono::seconds(30)));
    const Table mirror = Mirror();
    // One row from the first pair and twenty from the second round.
    ASSERT_EQ(mirror.size(), 21u);
    // Consecutive numbers from 1 to 21 show that no two tasks took the same next ID and that none
    // was lost; the log check below confirms that no insert failed.
    for (std::size_t i = 0; i < mirror.size(); ++i) EXPECT_EQ(mirror[i][0], std::to_string(i + 1));
    EXPECT_EQ(srv_.Lines().find("insert authorize result to db err:"), std::string::npos);
}

TEST_F(AuthTest, DeleteRemovesOnlyTheRecordsOwnMirrorRows) {
    EXPECT_EQ(Add("S1", "I1"), 0);
    EXPECT_EQ(Add("S2", "I2"), 0);
    // Adds a mirror row with an empty pair, which must survive, and a second row for S1 and I1,
    // which must go with the record.
    srv_.Exec(
        "INSERT INTO analysis_result_authorize (ID, series, instrument_id, wellname) VALUES "
        "(100, '', '', 'empty pair'), (101, 'S1', 'I1', 'second use');");

    // Only the id is sent; the pair and the expiry in the history text therefore come from the
    // stored record.
    EXPECT_EQ(Post("postAuth", {{"oper_type", 3}, {"id", "1"}}), 0);
    EXPECT_EQ(Records().size(), 1u);
    EXPECT_EQ(History().back()[3], "删除授权信息：仪器系列号:S1, 编码:I1, 授权到期时间：2025-03-08 09:05:01");
    Table ids;
    for (const auto& row : Mirror()) ids.push_back({row[0], row[1]});
    // Mirror rows are removed by pair, not by ID: 1 and 101 are gone, while 2 and the empty pair
    // stay.
    EXPECT_EQ(ids, (Table{{"2", "S2"}, {"100", ""}}));

    // An unknown ID: done, the history names what the request sent, every mirror row stays.
    EXPECT_EQ(Post("postAuth", {{"oper_type", 3}, {"id", "999"}, {"series", "S2"}, {"instrument_id", "I2"}}), 0);
    EXPECT_EQ(History().back()[3], "删除授权信息：仪器系列号:S2, 编码:I2, 授权到期时间：");
    EXPECT_EQ(Mirror().size(), 2u);
    EXPECT_EQ(Records().size(), 1u);
}

TEST_F(AuthTest, RenewalStopsAtTheFirstFailureAndMirrorsOnlyDatesAndAuthorizer) {
    if (OnTds()) GTEST_SKIP() << "SQLite backend: the failure comes from a SQLite trigger";
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(Add("S" + std::to_string(i), "I" + std::to_string(i), {{"longitude", "110"}, {"auth_mark", "5"}}), 0);
    }
    // Makes the update of the third record fail. ABORT undoes the failing statement only, so the
    // outcome for the first two records depends on how the route groups its updates.
    srv_.Exec(
        "CREATE TRIGGER refuse_third BEFORE UPDATE ON AUTHINFO WHEN OLD.[6500] = 'S3' "
        "BEGIN SELECT RAISE(ABORT, 'renewal refused'); END;");
    srv_.clock().Set(LocalTime(2024, 5, 1, 12, 0, 0));
    token_ = srv_.Session("auth", kAuthAdmin);
    json batch = {{"authorizer", "Sun"},         {"applicanter", "Qian"},  {"note", "renew"},
                  {"expire_date", "2027-05-01"}, {"auth_date", "ignored"}, {"auth_data", json::array()}};
    for (int i = 1; i <= 5; ++i) {
        batch["auth_data"].push_back(
            {{"series", "S" + std::to_string(i)}, {"instrument_id", "I" + std::to_string(i)}, {"auth_count", "1"}});
    }
    // Taken before the failing batch, to show below that no part of it reaches the mirror.
    const Table mirror_before = Mirror();
    EXPECT_EQ(Post("batchAuth", batch), -1);
    EXPECT_NE(srv_.Lines().find("batchAuth Exec Error:"), std::string::npos);
    const Table after_failure = Records();
    for (int i = 0; i < 5; ++i) {
        // Records 1 and 2 were updated before the failure and stay renewed; 3 failed, and 4 and 5
        // were never reached.
        const bool renewed = i < 2;
        EXPECT_EQ(after_failure[i][3], renewed ? "2024-05-01 12:00:00" : "2024-03-07 09:05:01") << i;
        EXPECT_EQ(after_failure[i][4], renewed ? "2027-05-01 00:00:00" : "2025-03-08 09:05:01") << i;
        // The count 1 sent for each pair is stored as 2; the records not renewed still have the 1
        // from their add.
        EXPECT_EQ(after_failure[i][9], renewed ? "2" : "1") << i;
        EXPECT_EQ(after_failure[i][11], renewed ? "Sun" : "") << i;
    }
    // History entries and mirror updates are left out for the whole batch when one record fails,
    // even for the two records that were renewed.
    EXPECT_EQ(History().size(), 5u);  // the five adds only
    EXPECT_EQ(Mirror(), mirror_before);

    srv_.Exec("DROP TRIGGER refuse_third;");
    EXPECT_EQ(Post("batchAuth", batch), 0);
    const Table history = History();
    // Five adds and five renewals. The first two records are renewed again, as the repeated batch
    // does not skip them.
    ASSERT_EQ(history.size(), 10u);
    for (int i = 0; i < 5; ++i) {
        const auto& row = history[5 + i];
        EXPECT_EQ(row[1], "2024-05-01 12:00:00");
        // Unlike the text of a single change, this one repeats the expiry as it was typed, without
        // a time of day, and uses a different word for it.
        EXPECT_EQ(row[3], "修改授权信息：仪器系列号:S" + std::to_string(i + 1) + ", 编码:I" + std::to_string(i + 1) +
                              ", 授权过期时间：2027-05-01");
    }
    for (const auto& row : Mirror()) {
        EXPECT_EQ(row[3], "2024-05-01 12:00:00");
        EXPECT_EQ(row[4], "2027-05-01 00:00:00");
        // The batch sends no place or work word, so the values from the adds must still be there.
        EXPECT_EQ(row[5], "110");  // place and work word stay
        EXPECT_EQ(row[7], "5");
        EXPECT_EQ(row[8], "Sun");
    }
    EXPECT_EQ(Records()[4][6], "");  // country untouched
}

// Starts the same fixture from a seeded register of twelve records instead of an empty one, so the
// list can be tested without adding them first.
class AuthListTest : public AuthTest {
  protected:
    AuthListTest() : AuthTest("instruments/register") {}
    json List(json body) const { return srv_.Call("getAuth", Admin(std::move(body))); }
    static std::vector<std::string> Series(const json& resp) {
        std::vector<std::string> out;
        for (const auto& d : resp["data"]) out.push_back(d["series"]);
        return out;
    }
};

TEST_F(AuthListTest, PagesNewestFirstAndFilters) {
    // Twelve records at five per page leave two for page 3, the oldest ones.
    const json page3 = List({{"index", 3}, {"count", 5}});
    EXPECT_EQ(page3["total"], 12);
    EXPECT_EQ(Series(page3), (std::vector<std::string>{"S2", "S1"}));
    EXPECT_EQ(page3["data"][0], json::parse(R"({"id":"2","series":"S2","instrument_id":"I2",
        "auth_date":"2024-01-02 08:00:00","expire_date":"2025-01-02 08:00:00","area_code":"86","country":"CN",
        "longitude":"","latitude":"32","auth_count":"2","auth_mark":"0","authorizer":"auth","applicanter":"app",
        "note":"note2"})"));
    // A page past the end has null data but keeps the total.
    EXPECT_EQ(List({{"index", 4}, {"count", 5}}), json::parse(R"({"data":null,"total":12})"));
    // In this request "id" filters the series, not the record number: S1 is found in S1, S10, S11
    // and S12.
    EXPECT_EQ(Series(List({{"id", "S1"}, {"index", 1}, {"count", 10}})),
              (std::vector<std::string>{"S12", "S11", "S10", "S1"}));
    // Of those four, only the record of S12 has an instrument containing 2.
    EXPECT_EQ(List({{"id", "S1"}, {"iid", "2"}, {"index", 1}, {"count", 10}})["total"], 1);

    const std::size_t ends = Occurrences(srv_.Lines(), "getAuth recv req end");
    // A page index of 0 gives an empty body, while a wrong token below gives a regular answer with
    // null data; neither logs an end line.
    EXPECT_EQ(srv_.CallRaw("getAuth", Admin({{"index", 0}, {"count", 5}}).dump()).body, "");
    EXPECT_EQ(srv_.CallRaw("getAuth", R"({"opuser":"auth","opuser_uuid":"x","index":1,"count":5})").body,
              R"({"data":null,"total":0})");
    EXPECT_EQ(Occurrences(srv_.Lines(), "getAuth recv req end"), ends);

    // A NULL note makes the newest record unreadable. It still counts in the total and takes its
    // place on page 1, which therefore shows four records instead of five.
    srv_.Exec("UPDATE AUTHINFO SET [6512] = NULL WHERE [6500] = 'S12';");
    const json page1 = List({{"index", 1}, {"count", 5}});
    EXPECT_EQ(page1["total"], 12);
    EXPECT_EQ(Series(page1), (std::vector<std::string>{"S11", "S10", "S9", "S8"}));
}

}  // namespace
}  // namespace vesk::test
