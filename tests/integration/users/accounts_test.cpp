/*
 * Drives the account routes of a test server and checks both the JSON answers and the rows and log
 * lines they leave behind. Tests on the shared fixture start from twelve seeded accounts and a
 * live administrator session for root, whose token Admin adds to a request. Within a test the
 * calls build on each other: later checks of history, row counts and stored hashes sum up the
 * earlier calls, so reordering them changes the expected values. The test of password parameters
 * runs on its own server with another seed. Expiry is tested by moving the server's clock, not by
 * waiting.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include <algorithm>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "support/route_server.hpp"

namespace vesk::test {
namespace {

using nlohmann::json;

// The administrator role, used for root's session and also sent by the visitor tests to show that
// a requested role is ignored.
constexpr const char* kAdmin = "系统管理员";

// Keeps the order of the answer, so comparing with a list checks the sorting as well as the
// content.
std::vector<std::string> Names(const json& data) {
    std::vector<std::string> out;
    for (const auto& d : data) out.push_back(d["username"]);
    return out;
}

// A stored hash carries its own random salt and cost parameters, so two hashes of one password
// differ as text and only sodium's verify can compare them. It returns 0 on a match; clear text in
// `stored` isn't a valid hash and gives false.
bool HashMatches(const std::string& stored, const std::string& password) {
    return crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0;
}

class AccountsTest : public ::testing::Test {
  protected:
    // token_ is made by a call on srv_, which works because srv_ is declared first and members are
    // initialised in declaration order.
    AccountsTest() : srv_("users/accounts"), token_(srv_.Session("root", kAdmin)) {}

    // Takes the body by value and overwrites both operator fields, so {"index":1} becomes the same
    // object plus root's name and token.
    json Admin(json body) const {
        body["opuser"] = "root";
        body["opuser_uuid"] = token_;
        return body;
    }
    // Gives the route's result code: 0 when accepted, 1 when the name belongs to another account,
    // -1 when refused.
    int PostUser(json body) { return srv_.Call("postUser", Admin(std::move(body)))["r"]; }
    // Account changes have types 10001 (added), 10002 (changed) and 10003 (removed). The lower
    // bound leaves out rows such as logins, and ordering by ID gives the order of writing.
    std::vector<std::vector<std::string>> History() const {
        return srv_.Rows("SELECT username, op_type, op_text FROM user_op_history WHERE op_type > 10000 ORDER BY ID");
    }

    RouteServer srv_;
    std::string token_;
};

TEST_F(AccountsTest, GetUsersPagesByIdAndNeverShowsPasswords) {
    struct Case {
        int index, count;
        std::vector<std::string> names;  // empty: data null
    };
    // Pages count from 1: index 3 with count 5 skips (3-1)*5 = 10 accounts and leaves u11 and u12,
    // while index 4 skips 15 and is past the end. A page without rows gives null, not an empty
    // array, but the total stays 12.
    const Case cases[] = {
        {1, 5, {"u01", "u02", "u03", "u04", "u05"}}, {3, 5, {"u11", "u12"}}, {4, 5, {}}, {0, 5, {}}, {1, 0, {}},
    };
    for (const auto& c : cases) {
        const json resp = srv_.Call("getUsers", Admin({{"index", c.index}, {"count", c.count}}));
        EXPECT_EQ(resp["total"], 12) << c.index << "/" << c.count;
        if (c.names.empty()) {
            EXPECT_TRUE(resp["data"].is_null()) << c.index << "/" << c.count;
        } else {
            EXPECT_EQ(Names(resp["data"]), c.names) << c.index << "/" << c.count;
            for (const auto& d : resp["data"]) EXPECT_EQ(d["password"], "");
        }
    }
    // At least one of the calls above must log a query error, although each of them still answered
    // with the full total.
    EXPECT_NE(srv_.Lines().find("getUsers Query err:"), std::string::npos);

    const json first = srv_.Call("getUsers", Admin({{"index", 1}, {"count", 4}}))["data"];
    // u02: three logins in the history beat the stored 5; u03: NULL count; u04: no login rows.
    EXPECT_EQ(first[1]["cnt"], 3);
    EXPECT_EQ(first[1]["user_department"], "");
    EXPECT_EQ(first[1]["loginTime"], "");
    EXPECT_EQ(first[2]["cnt"], 0);
    EXPECT_EQ(first[3]["cnt"], 7);
    // Compared as raw text because parsing into nlohmann::json sorts the keys, which would hide a
    // change in the order of the fields.
    const std::string raw = srv_.CallRaw("getUsers", Admin({{"index", 1}, {"count", 1}}).dump()).body;
    EXPECT_EQ(raw,
              R"({"data":[{"userid":1,"username":"u01","password":"","userrole":"系统管理员","user_department":"总部",)"
              R"("cnt":1,"loginTime":"2024-03-01 08:00:00"}],"total":12})");

    // The filter keeps names containing "u1", so u10 to u12 match and u01 does not. The total
    // counts the matches, not all twelve accounts.
    const json filtered = srv_.Call("getUsers", Admin({{"id", "u1"}, {"index", 1}, {"count", 10}}));
    EXPECT_EQ(filtered["total"], 3);
    EXPECT_EQ(Names(filtered["data"]), (std::vector<std::string>{"u10", "u11", "u12"}));
}

TEST_F(AccountsTest, AdministratorRoutesNeedTheAdministratorsLiveSession) {
    const std::string other = srv_.Session("boss", "部门经理");
    // Three ways to fail: the right name with a wrong token, a live token of a user with another
    // role, and an unknown name with an empty token.
    const json bodies[] = {
        {{"opuser", "root"}, {"opuser_uuid", "wrong"}},
        {{"opuser", "boss"}, {"opuser_uuid", other}},
        {{"opuser", "nobody"}, {"opuser_uuid", ""}},
    };
    // Each body is copied so that fields can be added; the later routes also receive the paging
    // fields.
    for (json body : bodies) {
        body["index"] = 1;
        body["count"] = 5;
        EXPECT_EQ(srv_.Call("getUsers", body).dump(), R"({"data":null,"total":0})");
        EXPECT_EQ(srv_.Call("getuh", body).dump(), R"({"data":null,"total":0})");
        body["oper_type"] = 1;
        body["username"] = "new";
        body["password"] = "x";
        EXPECT_EQ(srv_.Call("postUser", body)["r"], -1);
    }
    // The refused adds must also have left no row, whatever they answered.
    EXPECT_TRUE(srv_.Rows("SELECT ID FROM userinfo WHERE username='new'").empty());

    // The token is the same as before; only the clock moves, and seven seconds are enough to end
    // the session.
    srv_.clock().Advance(std::chrono::seconds(7));
    EXPECT_EQ(srv_.Call("getUsers", Admin({{"index", 1}, {"count", 5}}))["total"], 0);
}

TEST_F(AccountsTest, PostUserAddsChangesAndRemovesWithHistory) {
    // Add: a taken name is refused; a new one is stored with a hashed password.
    EXPECT_EQ(PostUser({{"oper_type", 1}, {"username", "u03"}, {"password", "x"}, {"role", "访客"}}), 1);
    EXPECT_EQ(
        PostUser(
            {{"oper_type", 1}, {"username", "neu"}, {"password", "Pw1"}, {"role", "项目成员"}, {"department", "钻井"}}),
        0);
    auto row = srv_.Rows("SELECT password, role, department, cnt FROM userinfo WHERE username='neu'");
    ASSERT_EQ(row.size(), 1u);
    EXPECT_TRUE(HashMatches(row[0][0], "Pw1"));
    EXPECT_EQ(row[0][1], "项目成员");
    EXPECT_EQ(row[0][2], "钻井");
    // Rows gives a database NULL as the text "NULL"; a new account has no login count yet.
    EXPECT_EQ(row[0][3], "NULL");

    // Change: another account's name is refused; an empty password keeps the stored one.
    EXPECT_EQ(PostUser({{"oper_type", 2}, {"id", 5}, {"username", "u06"}, {"password", "z"}}), 1);
    EXPECT_EQ(srv_.Rows("SELECT username, password FROM userinfo WHERE ID=5"),
              (std::vector<std::vector<std::string>>{{"u05", "p05"}}));
    EXPECT_EQ(PostUser({{"oper_type", 2}, {"id", 5}, {"username", "u05b"}, {"password", ""}, {"role", "部门成员"}}), 0);
    EXPECT_EQ(srv_.Rows("SELECT username, password, role FROM userinfo WHERE ID=5"),
              (std::vector<std::vector<std::string>>{{"u05b", "p05", "部门成员"}}));
    // u05b is now this account's own name, so sending it again doesn't count as taken.
    EXPECT_EQ(PostUser({{"oper_type", 2}, {"id", 5}, {"username", "u05b"}, {"password", "New"}}), 0);
    EXPECT_TRUE(HashMatches(srv_.Rows("SELECT password FROM userinfo WHERE ID=5")[0][0], "New"));
    // Changing an ID that doesn't exist still answers 0 and writes a history row for "ghost",
    // unlike the removal of ID 99 below.
    EXPECT_EQ(PostUser({{"oper_type", 2}, {"id", 99}, {"username", "ghost"}}), 0);

    // Remove: the history names the removed account; nothing removed, no history row.
    EXPECT_EQ(PostUser({{"oper_type", 3}, {"id", 6}, {"username", "whatever"}}), 0);
    EXPECT_TRUE(srv_.Rows("SELECT ID FROM userinfo WHERE ID=6").empty());
    EXPECT_EQ(PostUser({{"oper_type", 3}, {"id", 99}, {"username", "ghost"}}), 0);

    // Refusals before any write.
    for (const json& body :
         {json{{"oper_type", 2}, {"id", 0}, {"username", "a"}}, json{{"oper_type", 3}, {"id", 0}},
          json{{"oper_type", 0}, {"username", "b"}}, json{{"oper_type", 4}, {"id", 1}, {"username", "c"}}}) {
        EXPECT_EQ(PostUser(body), -1) << body.dump();
    }
    EXPECT_NE(srv_.Lines().find("update userinfo req id ==0"), std::string::npos);

    // One row for each accepted add or change and for the removal that found an account. The
    // refused calls and the removal of ID 99 leave none.
    EXPECT_EQ(History(), (std::vector<std::vector<std::string>>{{"root", "10001", "新增用户neu"},
                                                                {"root", "10002", "修改用户u05b"},
                                                                {"root", "10002", "修改用户u05b"},
                                                                {"root", "10002", "修改用户ghost"},
                                                                {"root", "10003", "删除用户u06"}}));
    const auto times = srv_.Rows("SELECT time FROM user_op_history WHERE op_type > 10000");
    // A time such as "2024-04-01 10:00:00" has 19 characters.
    for (const auto& t : times) EXPECT_EQ(t[0].size(), 19u);
    // Twelve seeded accounts, plus neu, minus u06.
    EXPECT_EQ(srv_.Rows("SELECT COUNT(*) FROM userinfo")[0][0], "12");
}

TEST_F(AccountsTest, GetUserOpHistoryFiltersAndPagesNewestFirst) {
    srv_.Exec(
        "INSERT INTO user_op_history (username, time, op_type, op_text) VALUES"
        "('admin', '2024-04-01 10:00:00', 10001, 'a1'),"
        "('sysadm', '2024-04-02 10:00:00', 10002, 's1'),"
        "('bob', '2024-04-03 10:00:00', 1, 'b1'),"
        "('admin', '2024-04-04 10:00:00', 10003, 'a2');");
    const auto texts = [](const json& resp) {
        std::vector<std::string> out;
        if (!resp["data"].is_null()) {
            for (const auto& d : resp["data"]) out.push_back(d["op_text"]);
        }
        return out;
    };
    struct Case {
        json filter;
        std::vector<std::string> want;
        int total;
    };
    // The user filter matches inside a name, so "adm" finds both admin and sysadm. Both time
    // bounds are strict: a1 and a2 lie exactly on them in the second case and drop out. An empty
    // e_time beside a b_time matches nothing, while an e_time without b_time is ignored and all
    // eight rows count, six of them on the page.
    const Case cases[] = {
        {{{"user", "adm"}}, {"a2", "s1", "a1"}, 3},
        {{{"b_time", "2024-04-01 10:00:00"}, {"e_time", "2024-04-04 10:00:00"}}, {"b1", "s1"}, 2},
        {{{"b_time", "2024-04-01 00:00:00"}, {"e_time", ""}}, {}, 0},
        {{{"e_time", "2024-04-02 00:00:00"}}, {"a2", "b1", "s1", "a1", "修改授权", "登录云平台系统"}, 8},
        {{{"user", "adm"}, {"b_time", "2024-04-01 10:00:00"}, {"e_time", "2025-01-01 00:00:00"}}, {"a2", "s1"}, 2},
    };
    for (const auto& c : cases) {
        json body = Admin(c.filter);
        body["index"] = 1;
        body["count"] = 6;
        const json resp = srv_.Call("getuh", body);
        EXPECT_EQ(texts(resp), c.want) << c.filter.dump();
        EXPECT_EQ(resp["total"], c.total) << c.filter.dump();
    }
    // Newest first, the rows begin a2, b1, s1, a1, so page 2 of three starts at a1. Page 4 of one,
    // below, also skips three rows and gives a1 alone.
    const json page2 = srv_.Call("getuh", Admin({{"index", 2}, {"count", 3}}));
    EXPECT_EQ(texts(page2), (std::vector<std::string>{"a1", "修改授权", "登录云平台系统"}));
    EXPECT_EQ(srv_.CallRaw("getuh", Admin({{"index", 4}, {"count", 1}}).dump()).body,
              R"({"data":[{"username":"admin","time":"2024-04-01 10:00:00","op_text":"a1"}],"total":8})");
    EXPECT_NE(srv_.Lines().find("getUserOpHistory recv req begin"), std::string::npos);
}

TEST_F(AccountsTest, VisitorRoutesStoreVisitorsOnce) {
    // Asks for the administrator role, yet the row must hold the visitor role.
    EXPECT_EQ(srv_.Call("registerUser", {{"username", "guest"}, {"password", "pw"}, {"role", kAdmin}})["r"], 0);
    const auto row = srv_.Rows("SELECT role, password FROM userinfo WHERE username='guest'");
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0][0], "访客");
    EXPECT_TRUE(HashMatches(row[0][1], "pw"));
    EXPECT_EQ(srv_.Call("registerUser", {{"username", "guest"}, {"password", "other"}})["r"], 1);

    EXPECT_EQ(srv_.Call("registerUser", {{"username", "nopw"}})["r"], -1);
    const std::string lines = srv_.Lines();
    EXPECT_NE(lines.find("registerUser recv req begin"), std::string::npos);
    // Three calls have been made by now and one of them returns before it logs its end line.
    EXPECT_EQ(Occurrences(lines, "registerUser recv req begin"), 3u);
    EXPECT_EQ(Occurrences(lines, "registerUser recv req end"), 2u);

    // This route reports under "ret" where registerUser uses "r"; the codes have the same meaning.
    EXPECT_EQ(srv_.Call("veskAddUser", {{"username", ""}, {"password", ""}})["ret"], -1);
    EXPECT_EQ(srv_.Call("veskAddUser", {{"username", "client"}, {"password", "pw"}, {"role", kAdmin}})["ret"], 0);
    EXPECT_EQ(srv_.Call("veskAddUser", {{"username", "client"}, {"password", "pw"}})["ret"], 1);
    EXPECT_EQ(srv_.Rows("SELECT role FROM userinfo WHERE username='client'"),
              (std::vector<std::vector<std::string>>{{"访客"}}));
    EXPECT_NE(srv_.Lines().find("addUserByVesk recv req end"), std::string::npos);
    // Self-registration isn't an administrator's change, so it adds nothing to that history.
    EXPECT_TRUE(History().empty());
}

TEST_F(AccountsTest, ConcurrentRegistrationsOfOneNameStoreOneAccount) {
    // Sized before the threads start, so each thread writes only its own element and no lock is
    // needed.
    std::vector<int> answers(6);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        // The index is captured by value because the loop goes on changing it while the threads
        // run.
        threads.emplace_back([&, i] {
            // Even threads use one route and odd threads the other, so the name must be unique
            // across both. A reply without its code becomes -9 and fails the counts below.
            answers[i] = srv_.Call(i % 2 ? "registerUser" : "veskAddUser", {{"username", "twin"}, {"password", "pw"}})
                             .value(i % 2 ? "r" : "ret", -9);
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(std::count(answers.begin(), answers.end(), 0), 1);
    EXPECT_EQ(std::count(answers.begin(), answers.end(), 1), 5);
    EXPECT_EQ(srv_.Rows("SELECT COUNT(*) FROM userinfo WHERE username='twin'")[0][0], "1");
}

// Follows the set of older hash parameters while passwords change. Accounts sharing the same
// parameters give one entry, which has to stay until its last holder gets a new password or is
// removed.
TEST(AccountsPasswordParameters, FollowChangesAndRemovalsOfStoredPasswords) {
    RouteServer srv("users/sessions");  // one hash of older parameters (sys) and one clear text
    // A second hash of the older parameters, so that the set outlives a change of the first.
    srv.Exec(
        "INSERT INTO userinfo (username, password, role) SELECT 'sys2', password, role FROM userinfo "
        "WHERE username = 'sys'");
    const std::string token = srv.Session("root", kAdmin);
    // postUser of `oper_type` on the account `user` (added when 1).
    auto post = [&](int oper_type, const std::string& user, const std::string& password) {
        json body = {{"opuser", "root"}, {"opuser_uuid", token}, {"oper_type", oper_type},
                     {"username", user}, {"password", password}, {"role", "部门成员"}};
        if (oper_type != 1) {
            body["id"] = std::stoi(srv.Rows("SELECT ID FROM userinfo WHERE username='" + user + "'")[0][0]);
        }
        return srv.Call("postUser", body)["r"].get<int>();
    };
    auto paid = [&] { return srv.services().password_parameters.Get(); };
    // The start of an argon2id hash up to the salt: version 19, 65536 KiB of memory, two passes,
    // one lane.
    const std::vector<std::string> older = {"$argon2id$v=19$m=65536,t=2,p=1$"};
    EXPECT_EQ(paid(), older);
    EXPECT_EQ(post(2, "alice", "New-1"), 0);  // a new password
    EXPECT_EQ(post(2, "sys2", ""), 0);        // the password kept
    EXPECT_EQ(post(3, "320010", ""), 0);
    EXPECT_EQ(post(1, "carol", "pw-carol"), 0);
    EXPECT_EQ(srv.Call("veskUserAuth", {{"username", "sys"}, {"password", "pw-sys"}})["ret"], 0);  // no rewrite
    EXPECT_EQ(paid(), older);  // sys and sys2 keep theirs
    // sys leaves the older parameters here, but sys2 still holds them, so the entry stays.
    EXPECT_EQ(post(2, "sys", "New-2"), 0);
    EXPECT_EQ(paid(), older);
    // Removing sys2 takes away the last holder and empties the set.
    EXPECT_EQ(post(3, "sys2", ""), 0);
    EXPECT_EQ(paid(), std::vector<std::string>{});
    // Accounts must still log in correctly once the set is empty, including the clear-text one.
    // The removed sys2 and the replaced password of sys are refused.
    const std::tuple<const char*, const char*, int> cases[] = {
        {"alice", "New-1", 0},      {"sys", "New-2", 0},    {"carol", "pw-carol", 0},
        {"legacy", "pw-legacy", 0}, {"sys2", "pw-sys", -1}, {"sys", "pw-sys", -1},
    };
    for (const auto& [user, password, ret] : cases) {
        EXPECT_EQ(srv.Call("veskUserAuth", {{"username", user}, {"password", password}})["ret"], ret) << user;
    }
}

TEST_F(AccountsTest, UserAuthChecksNameAndExactPassword) {
    // This account goes through the route and is stored hashed; the two inserted below are stored
    // in clear text, so both kinds of comparison are covered.
    ASSERT_EQ(srv_.Call("veskAddUser", {{"username", "hashed"}, {"password", "Secret1"}})["ret"], 0);
    srv_.Exec(
        "INSERT INTO userinfo (username, password, role) VALUES ('legacy', 'Clear9', '访客'),"
        "('320010', 'Exp1', '访客');");
    // A fixed date, because the account 320010 is accepted only up to a certain day.
    srv_.clock().Set(LocalTime(2025, 11, 30, 12));
    struct Case {
        const char* user;
        const char* password;
        int ret;
    };
    // A different letter case or a trailing blank must fail for hashed and clear passwords alike,
    // and an unknown name fails even with an empty password.
    const Case cases[] = {
        {"hashed", "Secret1", 0}, {"hashed", "secret1", -1}, {"hashed", "Secret1 ", -1}, {"legacy", "Clear9", 0},
        {"legacy", "clear9", -1}, {"nobody", "", -1},        {"nobody", "x", -1},        {"hashed", "", -1},
        {"", "Secret1", -1},      {"320010", "Exp1", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(srv_.Call("veskUserAuth", {{"username", c.user}, {"password", c.password}})["ret"], c.ret)
            << c.user << "/" << c.password;
    }
    // One second into 1 December the same name and password that worked at noon on 30 November are
    // refused.
    srv_.clock().Set(LocalTime(2025, 12, 1, 0, 0, 1));
    EXPECT_EQ(srv_.Call("veskUserAuth", {{"username", "320010"}, {"password", "Exp1"}})["ret"], -1);
    // A successful login leaves a clear-text password as it was stored.
    EXPECT_EQ(srv_.Rows("SELECT password FROM userinfo WHERE username='legacy'")[0][0], "Clear9");
    EXPECT_EQ(srv_.Lines().find("Secret1"), std::string::npos);
    EXPECT_NE(srv_.Lines().find("userAuth recv req end"), std::string::npos);
}

}  // namespace
}  // namespace vesk::test
