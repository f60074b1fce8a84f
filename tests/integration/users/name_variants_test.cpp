// Sessions and the accounts table's comparison of user names, through the real server: accounts
// whose names differ only by case never share a session where the table tells them apart, and a
// login under a spelling the table equates with an account acts under that spelling. SQLite
// compares names byte for byte, so there every other spelling is an unknown name.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/sqlite_fixture.hpp"
#include "support/test_server.hpp"

namespace vesk::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

/// The name-variant accounts in `userinfo` as the test schema declares it, or (on the T-SQL pass)
/// with user names under a case-sensitive collation, as an operator may declare them.
void PrepareNameVariants(SqliteFolder& db, bool case_sensitive) {
    const auto main = db.CreateMain();
    if (case_sensitive && OnTds()) {
        ExecSqlite(main,
                   "DROP TABLE userinfo;"
                   "CREATE TABLE userinfo (ID INT IDENTITY(1,1) PRIMARY KEY,"
                   " username NVARCHAR(100) COLLATE Chinese_PRC_CS_AS, password NVARCHAR(200), role NVARCHAR(50),"
                   " department NVARCHAR(100), cnt INT, login_time NVARCHAR(50))");
    }
    ExecSqlite(main, ReadFile(SourcePath("tests/data/users/name_variants.sql")));
}

class NameVariantSessions : public ::testing::TestWithParam<bool> {
  protected:
    NameVariantSessions() : server_([](SqliteFolder& db) { PrepareNameVariants(db, GetParam()); }) {}
    void SetUp() override { server_.clock().Set(LocalTime(2025, 6, 1, 10, 0, 0)); }

    json Post(const std::string& route, const json& body) {
        const auto reply = server_.Call("POST", "/veskora/" + route, body.dump());
        EXPECT_EQ(reply.status, 200);
        return json::parse(reply.body);
    }
    json Login(const std::string& user, const std::string& password) {
        return Post("login", {{"username", user}, {"password", password}});
    }
    /// A token-checked route: saving the display settings of `user` with `uuid`.
    int Save(const std::string& user, const std::string& uuid) {
        return Post("page_setting", {{"opuser", user}, {"opuser_uuid", uuid}, {"r1", "2"}})["r"];
    }
    int Refresh(const std::string& user, const std::string& uuid) {
        return Post("refreshUser", {{"username", user}, {"uuid", uuid}})["r"];
    }

    TestServer server_;
};

// "casey" and "Casey" are two accounts where the table tells case apart (SQLite; the T-SQL pass
// with a case-sensitive column): both log in, and each token passes only under its own name.
// Under the default case-insensitive collation the two rows are one name to the database, whose
// last row is the account: the second spelling meets the first one's live session.
TEST_P(NameVariantSessions, AccountsDifferingByCaseNeverShareASession) {
    if (!GetParam() && OnTds()) {
        EXPECT_EQ(Login("casey", "pw-casey")["r"], -1);
        EXPECT_EQ(Login("casey", "pw-Casey")["r"], 0);
        EXPECT_EQ(Login("Casey", "pw-Casey")["r"], 1);
        return;
    }
    const json lower = Login("casey", "pw-casey");
    ASSERT_EQ(lower["r"], 0) << lower;
    const json upper = Login("Casey", "pw-Casey");
    ASSERT_EQ(upper["r"], 0) << upper;
    const std::string lt = lower["uuid"], ut = upper["uuid"];
    EXPECT_NE(lt, ut);
    EXPECT_EQ(Save("casey", lt), 0);
    EXPECT_EQ(Save("Casey", ut), 0);
    EXPECT_EQ(Save("casey", ut), -1);
    EXPECT_EQ(Save("Casey", lt), -1);
    EXPECT_EQ(Save("CASEY", ut), -1);
    EXPECT_EQ(Refresh("casey", ut), -1);
    EXPECT_EQ(Refresh("Casey", lt), -1);
    EXPECT_EQ(Refresh("Casey", ut), 0);

    // Blanks at the end count nowhere on SQL Server: "Casey " is the live "Casey".
    const json again = Login("Casey ", "pw-Casey");
    EXPECT_EQ(again["r"], OnTds() ? 1 : -1) << again;
    EXPECT_EQ(Save("Casey ", ut), OnTds() ? 0 : -1);
    EXPECT_EQ(Login("CASEY", "pw-Casey")["r"], -1);
}

// A login under a spelling the database takes for an account's name can then act under that same
// spelling; a spelling the database tells apart (a trailing ideographic space) finds no account.
// Under the case-sensitive column only the blanks at the end are still ignored.
TEST_P(NameVariantSessions, ALoginUnderAnAcceptedSpellingActsUnderIt) {
    struct Variant {
        const char* typed;
        const char* password;
        bool found_ci;  // by the default, case-insensitive collation
    };
    const Variant variants[] = {
        {"KATE ", "pw-kate", true},        // capitals and a trailing blank
        {"\u212aate", "pw-kate", true},    // Kelvin sign
        {"ｋａｔｅ", "pw-kate", true},     // full-width
        {"\ufb01tz", "pw-fitz", true},     // ligature
        {"σοφιας", "pw-sofia", true},      // final sigma
        {"ΣΟΦΙΑΣ", "pw-sofia", true},      // capitals
        {"kate\u3000", "pw-kate", false},  // ideographic space
        {"kate  ", "pw-kate", true},       // two trailing blanks
    };
    for (const auto& v : variants) {
        server_.clock().Advance(10s);  // the earlier spelling's session is no longer live
        const bool found = OnTds() && (GetParam() ? std::string(v.typed) == "kate  " : v.found_ci);
        const json login = Login(v.typed, v.password);
        ASSERT_EQ(login["r"], found ? 0 : -1) << v.typed << login;
        if (!found) continue;
        const std::string uuid = login["uuid"];
        EXPECT_EQ(Save(v.typed, uuid), 0) << v.typed;
        EXPECT_EQ(Refresh(v.typed, uuid), 0) << v.typed;
        EXPECT_EQ(Save(v.typed, "other"), -1) << v.typed;
    }
}

// Display settings saved under a spelling that the sessions accept for an account are the
// account's: its requests read them at once, as the settings table stores them in its row.
TEST_P(NameVariantSessions, SettingsSavedUnderAnAcceptedSpellingAreTheAccounts) {
    const json login = Login("kate", "pw-kate");
    ASSERT_EQ(login["r"], 0) << login;
    const std::string typed = GetParam() ? "kate  " : "KATE ";
    const json saved = Post("page_setting", {{"opuser", typed}, {"opuser_uuid", login["uuid"]}, {"r3", "3"}});
    ASSERT_EQ(saved["r"], OnTds() ? 0 : -1) << saved;
    const std::string expected = OnTds() ? "3" : "1";
    EXPECT_EQ(server_.services().page_settings.Get("kate").r3, expected);
    EXPECT_EQ(Post("get_page_setting", {{"opuser", "kate"}})["r3"], expected);
    EXPECT_EQ(server_.services().page_settings.Get(typed).r3, expected);
}

INSTANTIATE_TEST_SUITE_P(Collations, NameVariantSessions, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "CaseSensitive" : "Default"; });

}  // namespace
}  // namespace vesk::test
