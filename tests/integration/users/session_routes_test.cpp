/*
 * Drives login, refresh, logout, user and display-setting routes of a running server, and checks
 * the replies against the database, the log and the state in memory. A login hands out a uuid that
 * later requests send along with the name. Tests age the sessions by moving the server's clock,
 * and the limits differ: a new login is let in a few seconds after the last renewal, a settings
 * save is refused from 7 s, and a refresh works for just under 25 s. Where names are spelled
 * differently, the expected result depends on the database in use.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "shared/services.hpp"
#include "shared/sessions.hpp"
#include "support/temp_dir.hpp"
#include "support/test_server.hpp"
#include "support/uuid_form.hpp"
#include "users/password.hpp"

namespace vesk::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// This refusal has an empty url, while a wrong name or password is answered with "main.html". Both
// constants are compared as raw text, so the order of the fields counts as well.
constexpr const char* kEmptyRefusal = R"({"r":-1,"uuid":"","level":0,"url":"","did":0,"err_text":""})";
constexpr const char* kAlreadyOnline = R"({"r":1,"uuid":"","level":0,"url":"main.html","did":0,"err_text":""})";

/// The first value of a query on the test database, as text ("NULL" for NULL, "" for no row).
std::string Scalar(const std::filesystem::path& db, const std::string& sql) {
    // Only the first column of the first row is looked at, so further rows go unnoticed; tests
    // that care about their number ask for COUNT(*).
    const auto rows = QueryRows(db, sql);
    return rows.empty() ? "" : rows[0][0];
}

/// The server, started for real over the session test accounts, its clock on a fixed local time.
class SessionRoutes : public ::testing::Test {
  protected:
    // The accounts are created in the server's set-up callback, because the server reads password
    // parameters and display settings from the database at start-up.
    SessionRoutes() : server_([](SqliteFolder& db) { db.CreateMain("users/sessions"); }) {}
    void SetUp() override {
        main_db_ = server_.db().dir() / "WellNameInformation.db";
        // The tests expect this time in login_time, in the history and in the log, so it must be
        // set before the first request.
        server_.clock().Set(LocalTime(2025, 6, 1, 10, 0, 0));
    }

    // Takes valid JSON both ways, as parse throws on anything else; malformed bodies go through
    // PostRaw.
    json Post(const std::string& route, const json& body) { return json::parse(PostRaw(route, body.dump())); }
    std::string PostRaw(const std::string& route, const std::string& body) {
        const auto reply = server_.Call("POST", "/veskora/" + route, body);
        // Refusals also come with status 200; the outcome is in the field "r" of the body.
        EXPECT_EQ(reply.status, 200);
        return reply.body;
    }
    json Login(const std::string& user, const std::string& password) { return json::parse(LoginRaw(user, password)); }
    std::string LoginRaw(const std::string& user, const std::string& password) {
        return PostRaw("login", json{{"username", user}, {"password", password}}.dump());
    }
    int Refresh(const std::string& user, const std::string& uuid) {
        return Post("refreshUser", {{"username", user}, {"uuid", uuid}})["r"];
    }
    std::string Q(const std::string& sql) { return Scalar(main_db_, sql); }
    std::string LogText() { return ReadFile(server_.folder() / "logs" / "veskora.log"); }
    void Advance(std::chrono::milliseconds d) { server_.clock().Advance(d); }

    TestServer server_;
    std::filesystem::path main_db_;
};

TEST_F(SessionRoutes, EmptyFieldsAreRefusedWithoutEndLine) {
    // Unreadable text counts as an object without fields, and an empty password as a missing one.
    for (const std::string body : {"{}", "", "not json", R"({"username":"alice"})", R"({"password":"pw-alice"})",
                                   R"({"username":"alice","password":""})"}) {
        EXPECT_EQ(PostRaw("login", body), kEmptyRefusal) << body;
    }
    const auto log = LogText();
    EXPECT_NE(log.find("Login recv req begin"), std::string::npos);
    // The log was read after the loop, so this covers all six requests.
    EXPECT_EQ(log.find("Login recv req end"), std::string::npos);
    EXPECT_NE(server_.ConsoleText().find("登录接口----------------\n"), std::string::npos);
}

TEST_F(SessionRoutes, LoginOpensSessionCountsAndRecords) {
    const auto r = Login("alice", "pw-alice");
    EXPECT_EQ(r["r"], 0);
    EXPECT_TRUE(IsUuidV4(r["uuid"].get<std::string>())) << r;
    EXPECT_EQ(r["level"], 1);
    EXPECT_EQ(r["did"], 1);
    EXPECT_EQ(r["url"], "main.html");
    EXPECT_EQ(r["err_text"], "");

    // The account starts with a count of 4, so one login makes it 5.
    EXPECT_EQ(Q("SELECT cnt FROM userinfo WHERE username='alice'"), "5");
    EXPECT_EQ(Q("SELECT login_time FROM userinfo WHERE username='alice'"), "2025-06-01 10:00:00");
    EXPECT_EQ(Q("SELECT COUNT(*) FROM user_op_history"), "1");
    EXPECT_EQ(QueryRows(main_db_, "SELECT username, time, op_type, op_text FROM user_op_history"),
              (std::vector<std::vector<std::string>>{{"alice", "2025-06-01 10:00:00", "1", "登录云平台系统"}}));
    EXPECT_NE(LogText().find("Login recv req end, use time: "), std::string::npos);

    // A NULL count starts at 0; the system administrator's department is the other maintenance one.
    const auto sys = Login("sys", "pw-sys");
    EXPECT_EQ(sys["level"], 0);
    EXPECT_EQ(sys["did"], 1);
    EXPECT_EQ(Q("SELECT cnt FROM userinfo WHERE username='sys'"), "1");
}

// The route announces itself on the console, then logs its begin line, then its end line.
TEST_F(SessionRoutes, LoginAnnouncesItselfBeforeItsBeginLine) {
    const std::string announce = "登录接口----------------";
    // Must be asked for before the login, as the text is printed while the login runs.
    server_.KeepLogWhenPrinted(announce);
    EXPECT_EQ(Login("alice", "pw-alice")["r"], 0);

    const auto log_then = server_.LogWhenPrinted(announce);
    // Stops the test here if the text was not printed, since the log copy is dereferenced next.
    ASSERT_TRUE(log_then);
    EXPECT_EQ(log_then->find("Login recv req"), std::string::npos) << *log_then;
    const auto log = LogText();
    const auto begin = log.find(" Login recv req begin 2025-06-01 10:00:00\n");
    // The time used is exactly 0 ms because the clock stands still unless a test moves it.
    const auto end = log.find(" Login recv req end, use time: 0 ms\n");
    ASSERT_NE(begin, std::string::npos) << log;
    ASSERT_NE(end, std::string::npos) << log;
    EXPECT_LT(begin, end);
    // A second printing would make the first and last positions differ.
    EXPECT_EQ(server_.ConsoleText().find(announce + "\n"), server_.ConsoleText().rfind(announce)) << "printed once";
}

TEST_F(SessionRoutes, RefusalsAnswerMainPage) {
    const auto unknown = LoginRaw("ghost", "pw-secret-ghost");
    EXPECT_EQ(unknown, R"({"r":-1,"uuid":"","level":0,"url":"main.html","did":0,"err_text":""})");
    // Only the case of the last letter is wrong. The reply must equal the one for an unknown name,
    // so a caller cannot tell which of the two was wrong.
    EXPECT_EQ(LoginRaw("alice", "pw-alicE"), unknown);
    EXPECT_EQ(Q("SELECT cnt FROM userinfo WHERE username='alice'"), "4");
    EXPECT_EQ(Q("SELECT COUNT(*) FROM user_op_history"), "0");

    // A department with a blank and an unknown role: did 0, level -1.
    const auto other = Login("320010", "pw-320010");
    EXPECT_EQ(other["did"], 0);
    const auto legacy = Login("legacy", "pw-legacy");
    EXPECT_EQ(legacy["level"], -1);

    const auto log = LogText();
    EXPECT_NE(log.find("无该用户信息：ghost"), std::string::npos);
    // Each password used in this test starts with "pw-", so one search covers the refused and the
    // accepted logins.
    EXPECT_EQ(log.find("pw-"), std::string::npos) << "a password reached the log";
}

TEST_F(SessionRoutes, SecondLoginOfLiveNonVisitorChecksPasswordThenAnswersOne) {
    const auto first = Login("alice", "pw-alice");
    Advance(3s);
    // The password is checked before the live session is reported, so a wrong one gets -1 and not
    // 1.
    EXPECT_EQ(Login("alice", "wrong")["r"], -1);
    EXPECT_EQ(LoginRaw("alice", "pw-alice"), kAlreadyOnline);
    EXPECT_EQ(Q("SELECT cnt FROM userinfo WHERE username='alice'"), "5");
    EXPECT_EQ(Refresh("alice", first["uuid"]), 0);  // the first session stands, renewed at 3 s

    // 6 s after that renewal the old session no longer counts as live for login.
    Advance(6s);
    const auto second = Login("alice", "pw-alice");
    EXPECT_EQ(second["r"], 0);
    EXPECT_NE(second["uuid"], first["uuid"]);
    // The first token was renewed at 3 s and could be refreshed until 28 s. It is now 9 s, so it
    // fails because the new login replaced it, not because of its age.
    EXPECT_EQ(Refresh("alice", first["uuid"]), -1);
    EXPECT_EQ(Refresh("alice", second["uuid"]), 0);
    EXPECT_EQ(Q("SELECT cnt FROM userinfo WHERE username='alice'"), "6");
}

// SQL Server finds an account whatever the case and trailing blanks of the typed name; the session
// is kept under the stored name, so a second login under another spelling meets the live one.
// SQLite compares names exactly and knows no such account.
TEST_F(SessionRoutes, AnotherSpellingOfALiveAccountIsRefusedAsTheAccountItself) {
    const auto first = Login("alice", "pw-alice");
    Advance(3s);
    const auto again = LoginRaw("ALICE ", "pw-alice");
    if (!OnTds()) {
        EXPECT_EQ(again, R"({"r":-1,"uuid":"","level":0,"url":"main.html","did":0,"err_text":""})");
        return;
    }
    EXPECT_EQ(again, kAlreadyOnline);
    EXPECT_EQ(Q("SELECT cnt FROM userinfo WHERE username='alice'"), "5");

    // Once the first session is no longer live, the other spelling logs in as the stored name.
    Advance(20s);
    const auto second = Login("ALICE", "pw-alice");
    EXPECT_EQ(second["r"], 0);
    const auto stat = server_.services().sessions.Find("alice");
    ASSERT_NE(stat, nullptr);
    EXPECT_EQ(stat->Uuid, second["uuid"]);
    EXPECT_EQ(stat->Username, "alice");
    // Compares pointers: both spellings must lead to the same session object, not to two equal
    // ones.
    EXPECT_EQ(server_.services().sessions.Find("ALICE"), stat);
    EXPECT_NE(first["uuid"], second["uuid"]);
}

// A name finds its session as the database finds the account. On SQL Server a client that logged
// in as "SYS" (the account "sys") keeps one session, which it renews and acts through under
// every spelling that finds the account; SQLite knows no account "SYS", and the session of "sys"
// answers only to "sys".
TEST_F(SessionRoutes, EverySpellingThatFindsTheAccountFindsItsSession) {
    const bool found = OnTds();
    // SQLite would refuse "SYS", so there the session is opened under the stored name.
    const json login = Login(found ? "SYS" : "sys", "pw-sys");
    ASSERT_EQ(login["r"], 0) << login;
    const std::string uuid = login["uuid"];
    const std::string spellings[] = {"SYS", "sys", "Sys  ", "ｓｙｓ"};  // renewed at 1, 2, 3 and 4 s
    for (std::size_t i = 0; i < std::size(spellings); ++i) {
        const std::string& name = spellings[i];
        const bool works = found || name == "sys";
        // Steps of 1 s keep the session live, so the login at the end of each round meets it and
        // leaves the token unchanged for the next spelling.
        Advance(1s);
        EXPECT_EQ(Refresh(name, uuid), works ? 0 : -1) << name;
        // The number in the new name keeps the added accounts apart, so the rows counted below
        // equal the accepted requests: four on SQL Server, one on SQLite.
        const json add = {{"opuser", name},       {"opuser_uuid", uuid},
                          {"oper_type", 1},       {"username", "new" + std::to_string(i)},
                          {"password", "pw-new"}, {"role", "访客"}};
        EXPECT_EQ(Post("postUser", add)["r"], works ? 0 : -1) << name;
        EXPECT_EQ(LoginRaw(name, "pw-sys"),
                  works ? kAlreadyOnline : R"({"r":-1,"uuid":"","level":0,"url":"main.html","did":0,"err_text":""})")
            << name;
    }
    EXPECT_EQ(Q("SELECT COUNT(*) FROM userinfo WHERE username LIKE 'new%'"), found ? "4" : "1");
    EXPECT_EQ(Q("SELECT cnt FROM userinfo WHERE username='sys'"), "1");  // one login counted

    const auto stat = server_.services().sessions.Find("sys");
    ASSERT_NE(stat, nullptr);
    EXPECT_EQ(stat->Uuid, uuid);
    EXPECT_EQ(server_.services().sessions.Find("SYS"), found ? stat : nullptr);

    // 26 s after the last renewal as "sys", 24 s after the one as "ｓｙｓ": only SQL Server counted that one.
    Advance(24s);
    // A refresh works for less than 25 s after the last renewal, which lies between the two ages.
    EXPECT_EQ(Refresh("sys", uuid), found ? 0 : -1);
}

TEST_F(SessionRoutes, VisitorSharesLiveTokenAndIsNotCounted) {
    const auto first = Login("vis", "pw-vis");
    EXPECT_EQ(first["r"], 0);
    EXPECT_EQ(first["level"], 4);
    Advance(3s);
    // A visitor's live session does not spare the password check.
    EXPECT_EQ(Login("vis", "bad")["r"], -1);
    const auto second = Login("vis", "pw-vis");
    EXPECT_EQ(second["r"], 0);
    // Where other accounts would be answered 1, a visitor gets the running session's token, so
    // several clients can use it at once.
    EXPECT_EQ(second["uuid"], first["uuid"]);
    EXPECT_EQ(Q("SELECT cnt FROM userinfo WHERE username='vis'"), "NULL");
    EXPECT_EQ(Q("SELECT COUNT(*) FROM user_op_history"), "0");
}

TEST_F(SessionRoutes, ExpiredAccountIsRefusedAfterItsDate) {
    server_.clock().Set(LocalTime(2025, 11, 30, 23, 59, 59));
    // The last second of the final day still counts as valid; two seconds later, on the next day,
    // the account is refused.
    EXPECT_EQ(Login("320010", "pw-320010")["r"], 0);
    server_.clock().Set(LocalTime(2025, 12, 1, 0, 0, 1));
    // The password is wrong too, yet the answer is 2 and not -1: the date is checked before the
    // password.
    EXPECT_EQ(LoginRaw("320010", "anything"),
              R"({"r":2,"uuid":"","level":0,"url":"","did":0,"err_text":"用户时间已到期，请联系管理员。"})");
    EXPECT_EQ(Q("SELECT cnt FROM userinfo WHERE username='320010'"), "1");
}

TEST_F(SessionRoutes, RefreshRenewsWithinExpiryOnlyForItsToken) {
    const std::string uuid = Login("alice", "pw-alice")["uuid"];
    // Changes the first character to one it surely is not, so the token is wrong whatever uuid was
    // drawn.
    EXPECT_EQ(Refresh("alice", (uuid[0] == '0' ? "1" : "0") + uuid.substr(1)), -1);
    EXPECT_EQ(Refresh("bob", uuid), -1);
    EXPECT_EQ(Post("refreshUser", json::object())["r"], -1);
    Advance(24900ms);
    EXPECT_EQ(Refresh("alice", uuid), 0);
    // Exactly 25 s after the renewal at 24.9 s is already too late, so the limit itself is
    // excluded.
    Advance(25s);
    EXPECT_EQ(Refresh("alice", uuid), -1);
    // Logging out answers 0 even though the session has expired, and also for a body that cannot
    // be read.
    EXPECT_EQ(PostRaw("loginOut", R"({"username":"alice"})"), R"({"r":0})");
    EXPECT_EQ(PostRaw("loginOut", "garbage"), R"({"r":0})");
    EXPECT_NE(server_.ConsoleText().find("LoginOut recv req begin "), std::string::npos);
}

TEST_F(SessionRoutes, LegacyClearPasswordIsHashedAfterLogin) {
    EXPECT_EQ(Login("legacy", "pw-legacy")["r"], 0);
    const auto stored = Q("SELECT password FROM userinfo WHERE username='legacy'");
    EXPECT_TRUE(users::IsPasswordHash(stored)) << stored;
    // kHashed shows that the password matched as a hash and not as stored clear text.
    EXPECT_EQ(users::VerifyPassword("pw-legacy", stored), users::PasswordMatch::kHashed);
    // By now the first session is no longer live; otherwise the next login would be answered 1 and
    // prove nothing about the stored hash.
    Advance(7s);
    EXPECT_EQ(Login("legacy", "pw-legacy")["r"], 0);
    // A hash with current parameters is kept as it is; hashing again with a fresh salt would
    // change the text.
    EXPECT_EQ(Q("SELECT password FROM userinfo WHERE username='legacy'"), stored);
}

TEST_F(SessionRoutes, HashOfOlderParametersIsRewrittenAfterLogin) {
    const std::string old = Q("SELECT password FROM userinfo WHERE username='sys'");
    // The rewrite can only be seen if the test data really holds a hash with the older memory
    // setting, m=65536, which becomes m=19456 below.
    ASSERT_NE(old.find("$m=65536,t=2,p=1$"), std::string::npos) << old;
    EXPECT_EQ(Login("sys", "wrong")["r"], -1);
    EXPECT_EQ(Q("SELECT password FROM userinfo WHERE username='sys'"), old);  // only a success rewrites
    EXPECT_EQ(Login("sys", "pw-sys")["r"], 0);
    const auto stored = Q("SELECT password FROM userinfo WHERE username='sys'");
    EXPECT_NE(stored.find("$argon2id$v=19$m=19456,t=2,p=1$"), std::string::npos) << stored;
    EXPECT_EQ(users::VerifyPassword("pw-sys", stored), users::PasswordMatch::kHashed);
    Advance(7s);
    EXPECT_EQ(Login("sys", "pw-sys")["r"], 0);
    EXPECT_EQ(Q("SELECT password FROM userinfo WHERE username='sys'"), stored);
}

TEST_F(SessionRoutes, ChecksPayForOlderParametersUntilTheirLastHashIsRewritten) {
    const std::vector<std::string> older = {"$argon2id$v=19$m=65536,t=2,p=1$"};
    // Reads the list anew at each call, so the checks below see it change.
    auto paid = [&] { return server_.services().password_parameters.Get(); };
    EXPECT_EQ(paid(), older);  // read at start-up
    // A wrong password and an unknown name are both refused as usual while older parameters are
    // still listed, and neither changes any stored hash.
    EXPECT_EQ(Login("alice", "wrong")["r"], -1);
    EXPECT_EQ(Login("nobody", "pw-alice")["r"], -1);
    // These four logins leave the list alone: an entry stays as long as one account still has a
    // hash of that kind.
    for (const auto& [user, password] :
         {std::pair{"alice", "pw-alice"}, {"vis", "pw-vis"}, {"320010", "pw-320010"}, {"legacy", "pw-legacy"}}) {
        EXPECT_EQ(Login(user, password)["r"], 0) << user;
        EXPECT_EQ(paid(), older) << user;  // sys still has an older hash
    }
    EXPECT_EQ(Login("sys", "pw-sys")["r"], 0);
    EXPECT_EQ(paid(), std::vector<std::string>{});  // from now on a check costs one hash of the current parameters
    // All five accounts that logged in now hold a hash with the current parameters, including
    // "legacy", which started with clear text.
    EXPECT_EQ(Q("SELECT COUNT(*) FROM userinfo WHERE password LIKE '$argon2id$v=19$m=19456,t=2,p=1$%'"), "5");
    Advance(7s);
    EXPECT_EQ(Login("sys", "pw-sys")["r"], 0);
    // With the list empty, right and wrong passwords must still be told apart.
    EXPECT_EQ(Login("sys", "wrong")["r"], -1);
}

TEST_F(SessionRoutes, PageSettingSavesOnlyForLiveSessionWithItsToken) {
    const json save = {{"opuser", "alice"}, {"r1", "2"}, {"r2", "2"}, {"r3", "3"}, {"r4", true}, {"r5", "a"}};
    // Works on a copy, so the shared body never carries a token from an earlier step.
    auto with = [&](const std::string& uuid) {
        auto body = save;
        body["opuser_uuid"] = uuid;
        return body;
    };
    EXPECT_EQ(Post("page_setting", with("no-session"))["r"], -1);
    const std::string uuid = Login("alice", "pw-alice")["uuid"];
    EXPECT_EQ(Post("page_setting", with("other"))["r"], -1);
    // Neither the save without a session nor the one with a wrong token left a row.
    EXPECT_EQ(Q("SELECT COUNT(*) FROM page_setting WHERE [user]='alice'"), "0");

    Advance(6900ms);
    EXPECT_EQ(Post("page_setting", with(uuid))["r"], 0);
    // The save at 6.9 s did not renew the session, or it would be only 0.1 s old here.
    Advance(100ms);  // 7 s after the login: no longer online
    auto later = with(uuid);
    // A different r1 makes a wrongly accepted save visible: the stored data below must still say
    // "2".
    later["r1"] = "1";
    EXPECT_EQ(Post("page_setting", later)["r"], -1);
    EXPECT_EQ(Q("SELECT COUNT(*) FROM page_setting WHERE [user]='alice'"), "1");
    // The token is blanked before storing, so it does not reach the database.
    EXPECT_EQ(Q("SELECT data FROM page_setting WHERE [user]='alice'"),
              R"({"opuser":"alice","opuser_uuid":"","r1":"2","r2":"2","r3":"3","r4":true,"r5":"a"})");
}

TEST_F(SessionRoutes, TwoSavesInsertThenUpdate) {
    const std::string uuid = Login("alice", "pw-alice")["uuid"];
    json body = {{"opuser", "alice"}, {"opuser_uuid", uuid}, {"r1", "2"}, {"r4", true}};
    EXPECT_EQ(Post("page_setting", body)["r"], 0);
    // An unchanged ID after the second save shows that the row was updated and not deleted and
    // inserted again.
    const auto first_id = Q("SELECT ID FROM page_setting WHERE [user]='alice'");
    body["r3"] = "2";
    body["r5"] = "x";
    EXPECT_EQ(Post("page_setting", body)["r"], 0);
    EXPECT_EQ(Q("SELECT COUNT(*) FROM page_setting WHERE [user]='alice'"), "1");
    EXPECT_EQ(Q("SELECT ID FROM page_setting WHERE [user]='alice'"), first_id);

    // r2 was in neither save and is stored as empty; the default "1" applies only to users without
    // stored settings.
    EXPECT_EQ(PostRaw("get_page_setting", R"({"opuser":"alice"})"),
              R"({"r1":"2","r2":"","r3":"2","r4":true,"r5":"x"})");
    // The copy in memory must follow the second save too, again without the token.
    const auto kept = server_.services().page_settings.Get("alice");
    EXPECT_EQ(kept.r3, "2");
    EXPECT_EQ(kept.opuser_uuid, "");
}

TEST_F(SessionRoutes, ReadingSettingsUsesDefaultsAndStoredRows) {
    // Reading settings needs no token and no session; a user without a row gets the defaults.
    EXPECT_EQ(PostRaw("get_page_setting", R"({"opuser":"nobody"})"),
              R"({"r1":"1","r2":"1","r3":"1","r4":false,"r5":"1"})");
    EXPECT_EQ(PostRaw("get_page_setting", R"({"opuser":"kept"})"),
              R"({"r1":"2","r2":"1","r3":"3","r4":true,"r5":"x"})");
    // The start-up load keeps rows by their user column, without the token; unreadable rows are skipped.
    const auto kept = server_.services().page_settings.Get("kept");
    // The name inside the stored data differs from the user column. The row is still found as
    // "kept", so the column decides.
    EXPECT_EQ(kept.opuser, "someone-else");
    EXPECT_EQ(kept.opuser_uuid, "");
    EXPECT_EQ(kept.r3, "3");
    // An unreadable row does not stop the start-up load; its user gets the defaults.
    EXPECT_EQ(server_.services().page_settings.Get("broken").r1, "1");
}

}  // namespace
// Lets 36 threads save at once, six for each of six users, then checks that each user has a single
// row and that memory holds the same value as that row.
TEST_F(SessionRoutes, ConcurrentSavesKeepOneRowThatMemoryAgreesWith) {
    constexpr int kUsers = 6;
    constexpr int kSavers = 6;
    // The sessions are put in directly, as these users have no login here. Their times come from
    // the server's own clock, which is what makes them count as live.
    const auto now = server_.services().clock.Now();
    for (int u = 0; u < kUsers; ++u) {
        auto stat = std::make_shared<shared::VeskUserStat>();
        stat->Uuid = "token-" + std::to_string(u);
        stat->Username = "racer" + std::to_string(u);
        stat->RefreshTime = now;
        stat->ExpireTime = now + std::chrono::seconds(25);
        // The pointer is moved away, so each user needs a new object.
        server_.services().sessions.Put(std::move(stat));
    }
    std::vector<std::thread> savers;
    for (int u = 0; u < kUsers; ++u) {
        for (int k = 0; k < kSavers; ++k) {
            const json body = {{"opuser", "racer" + std::to_string(u)},
                               {"opuser_uuid", "token-" + std::to_string(u)},
                               {"r5", std::to_string(k)}};
            // body is captured by value because the loop's own copy is gone before the thread may
            // have used it.
            savers.emplace_back([this, body] { server_.Call("POST", "/veskora/page_setting", body.dump()); });
        }
    }
    // Joining first makes sure that all saves are finished before the results are read; destroying
    // a thread that was not joined would end the program.
    for (auto& t : savers) t.join();
    for (int u = 0; u < kUsers; ++u) {
        const std::string user = "racer" + std::to_string(u);
        EXPECT_EQ(Q("SELECT COUNT(*) FROM page_setting WHERE [user]='" + user + "'"), "1") << user;
        const auto stored = json::parse(Q("SELECT data FROM page_setting WHERE [user]='" + user + "'"));
        // Which of the six saves comes last is open, so the values in memory and in the database
        // are compared with each other and not with a fixed number.
        EXPECT_EQ(server_.services().page_settings.Get(user).r5, stored["r5"]) << user;
    }
}

}  // namespace vesk::test
