#include "shared/sessions.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "support/uuid_form.hpp"

namespace vesk::shared {
namespace {

using namespace std::chrono_literals;

const base::SysTime kT0 = base::SysTime{} + std::chrono::hours(24 * 365 * 55);

void Open(Sessions& table, const std::string& user, std::string_view role, const std::string& token) {
    auto stat = std::make_shared<VeskUserStat>();
    stat->Uuid = token;
    stat->Username = user;
    stat->RefreshTime = kT0;
    stat->ExpireTime = kT0 + std::chrono::seconds(25);
    stat->UserRole = std::string(role);
    table.Put(std::move(stat));
}

TEST(Sessions, OnlineUntilSevenSecondsAfterRefresh) {
    Sessions table;
    Open(table, "u", "部门成员", "tok");
    EXPECT_TRUE(table.UserIfOnline("u", kT0 + 6900ms));
    EXPECT_FALSE(table.UserIfOnline("u", kT0 + 7s));
    EXPECT_FALSE(table.UserIfOnline("other", kT0));
    EXPECT_TRUE(table.UserTokenOnline("u", "tok", kT0 + 6900ms));
    EXPECT_FALSE(table.UserTokenOnline("u", "tok", kT0 + 7s));
    EXPECT_FALSE(table.UserTokenOnline("u", "tok2", kT0));
    EXPECT_FALSE(table.UserTokenOnline("u", "", kT0));
}

TEST(Sessions, AdministratorChecksNeedRoleAndToken) {
    Sessions table;
    Open(table, "sys", kRoleSysAdmin, "s-tok");
    Open(table, "auth", kRoleAuthAdmin, "a-tok");
    Open(table, "member", "部门经理", "m-tok");

    EXPECT_TRUE(table.SysUserOnline("sys", "s-tok", kT0 + 6s));
    EXPECT_FALSE(table.SysUserOnline("sys", "s-tok", kT0 + 7s));
    EXPECT_FALSE(table.SysUserOnline("sys", "s-to", kT0));
    EXPECT_FALSE(table.SysUserOnline("auth", "a-tok", kT0));
    EXPECT_FALSE(table.SysUserOnline("member", "m-tok", kT0));

    EXPECT_TRUE(table.AuthUserOnline("auth", "a-tok", kT0));
    EXPECT_TRUE(table.AuthUserOnline("sys", "s-tok", kT0));
    EXPECT_FALSE(table.AuthUserOnline("auth", "s-tok", kT0));
    EXPECT_FALSE(table.AuthUserOnline("member", "m-tok", kT0));
}

TEST(Sessions, RefreshRenewsOnlyTheLiveTokenBeforeExpiry) {
    Sessions table;
    Open(table, "u", "部门成员", "tok");
    EXPECT_FALSE(table.Refresh("u", "other", kT0 + 1s));
    EXPECT_FALSE(table.Refresh("nobody", "tok", kT0 + 1s));
    EXPECT_TRUE(table.Refresh("u", "tok", kT0 + 20s));
    // Renewed at 20 s: expires at 45 s, and the checks count from 20 s.
    EXPECT_TRUE(table.UserIfOnline("u", kT0 + 26s));
    EXPECT_TRUE(table.Refresh("u", "tok", kT0 + 44s));
    EXPECT_FALSE(table.Refresh("u", "tok", kT0 + 44s + 25s));
    EXPECT_FALSE(table.Refresh("u", "tok", kT0 + 44s + 26s));
}

// Login finds a session live while it has not expired and at most the refresh span (5 s) passed
// since its refresh: one second less than the online checks allow.
TEST(Sessions, LiveTokenWhileUnexpiredAndRecentlyRefreshed) {
    Sessions table;
    Open(table, "u", "部门成员", "tok");
    const struct {
        std::string_view user;
        base::SysTime now;
        std::optional<std::string> token;
    } cases[] = {
        {"u", kT0, "tok"},
        {"u", kT0 + 5900ms, "tok"},
        {"u", kT0 + 6s, std::nullopt},
        {"other", kT0, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(table.LiveToken(c.user, c.now), c.token) << c.user;
    // With a refresh span of 30 s the expiry alone ends it, 25 s after the login.
    table.SetTimings(30, std::chrono::seconds(25));
    EXPECT_EQ(table.LiveToken("u", kT0 + 24s), "tok");
    EXPECT_EQ(table.LiveToken("u", kT0 + 25s), std::nullopt);
}

// The timings start-up sets replace the defaults in the online checks and in the renewal.
TEST(Sessions, TimingsSetAtStartUpRuleTheChecksAndTheRenewal) {
    Sessions table;
    table.SetTimings(2, std::chrono::seconds(10));
    Open(table, "u", "部门成员", "tok");
    EXPECT_TRUE(table.UserIfOnline("u", kT0 + 3900ms));
    EXPECT_FALSE(table.UserIfOnline("u", kT0 + 4s));
    EXPECT_TRUE(table.Refresh("u", "tok", kT0 + 1s));
    EXPECT_EQ(table.Find("u")->ExpireTime, kT0 + 11s);
    EXPECT_EQ(table.RefreshSpan(), 2);
    EXPECT_EQ(table.ExpireTimeSpan(), std::chrono::seconds(10));
}

// A name finds its session as the accounts table compares user names: under a case-insensitive
// collation without regard to case, width and trailing blanks, under a case-sensitive one only
// with the trailing blanks aside, on SQLite (and before start-up sets a comparison) byte for byte.
TEST(Sessions, NamesMatchAsTheAccountsTableComparesThem) {
    Sessions ci;
    ci.Reset(db::NameComparison::ForCollation("Chinese_PRC_CI_AS"));
    Open(ci, "admin", kRoleSysAdmin, "tok");
    for (const char* name : {"admin", "ADMIN", "Admin ", "ａｄｍｉｎ"}) {
        EXPECT_EQ(ci.Find(name), ci.Find("admin")) << name;
        EXPECT_TRUE(ci.SysUserOnline(name, "tok", kT0 + 6s)) << name;
        EXPECT_TRUE(ci.Refresh(name, "tok", kT0 + 1s)) << name;
    }
    for (const char* name : {" admin", "admin\t", "admín", "admin\u3000"}) EXPECT_EQ(ci.Find(name), nullptr) << name;
    Open(ci, "ADMIN ", "部门成员", "tok2");  // a login under another spelling replaces the session
    EXPECT_EQ(ci.Find("admin")->Uuid, "tok2");
    EXPECT_FALSE(ci.UserTokenOnline("admin", "tok", kT0));

    Sessions cs;
    cs.Reset(db::NameComparison::ForCollation("Chinese_PRC_CS_AS"));
    Open(cs, "casey", "部门成员", "lower");
    Open(cs, "Casey", "部门成员", "upper");
    EXPECT_EQ(cs.Find("casey  ")->Uuid, "lower");
    EXPECT_EQ(cs.Find("Casey")->Uuid, "upper");
    EXPECT_FALSE(cs.UserTokenOnline("casey", "upper", kT0));
    EXPECT_FALSE(cs.UserTokenOnline("Casey", "lower", kT0));
    EXPECT_EQ(cs.Find("CASEY"), nullptr);

    Sessions lite;
    lite.Reset(db::NameComparison());
    Sessions unset;
    for (Sessions* table : {&lite, &unset}) {
        Open(*table, "admin", kRoleSysAdmin, "tok");
        EXPECT_NE(table->Find("admin"), nullptr);
        for (const char* name : {"ADMIN", "admin ", "ａｄｍｉｎ"}) {
            EXPECT_EQ(table->Find(name), nullptr) << name;
            EXPECT_FALSE(table->UserIfOnline(name, kT0)) << name;
            EXPECT_FALSE(table->Refresh(name, "tok", kT0)) << name;
        }
    }
}

// The exact name a login was typed with finds the session of the account it found, also where the
// key tells that name apart from the account's (the database equated them in a way the key does
// not); the alias follows the account's entry when a later login replaces it, and gives no other
// name a session.
TEST(Sessions, TheNameALoginWasTypedWithFindsItsSession) {
    Sessions table;
    table.Reset(db::NameComparison::ForCollation("Chinese_PRC_CS_AS"));
    auto stat = std::make_shared<VeskUserStat>();
    stat->Uuid = "tok";
    stat->Username = "casey";
    stat->RefreshTime = kT0;
    stat->ExpireTime = kT0 + 25s;
    table.Put(stat, "casey\u200b");
    EXPECT_EQ(table.Find("casey\u200b"), stat);
    EXPECT_TRUE(table.UserTokenOnline("casey\u200b", "tok", kT0));
    EXPECT_EQ(table.Find("casey\u200b\u200b"), nullptr);
    EXPECT_EQ(table.Find("Casey"), nullptr);

    Open(table, "casey", "部门成员", "tok2");
    EXPECT_EQ(table.Find("casey\u200b")->Uuid, "tok2");
    EXPECT_FALSE(table.UserTokenOnline("casey\u200b", "tok", kT0));

    Open(table, "Casey", "部门成员", "upper");  // an account of its own keeps its own entry
    EXPECT_EQ(table.Find("casey\u200b")->Uuid, "tok2");
    EXPECT_EQ(table.Find("Casey")->Uuid, "upper");
}

TEST(Sessions, UuidIsRandomVersionFour) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const auto id = GetUuid();
        EXPECT_TRUE(test::IsUuidV4(id)) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST(Sessions, RoleLevels) {
    UserLevels levels;
    levels.Fill();
    const std::pair<const char*, int> cases[] = {
        {"系统管理员", 0}, {"部门经理", 1},   {"区域经理", 1}, {"项目组长", 1}, {"授权管理员", 2},
        {"审核专员", 3},   {"区域工程师", 3}, {"部门成员", 3}, {"项目成员", 3}, {"访客", 4},
        {"", -1},          {"访客 ", -1},     {"admin", -1},
    };
    for (const auto& [role, level] : cases) EXPECT_EQ(levels.Level(role), level) << role;
}

TEST(Sessions, SecretEqualsComparesWholeValues) {
    EXPECT_TRUE(SecretEquals("abc", "abc"));
    EXPECT_TRUE(SecretEquals("", ""));
    EXPECT_FALSE(SecretEquals("abc", "abd"));
    EXPECT_FALSE(SecretEquals("abc", "abc "));
    EXPECT_FALSE(SecretEquals("", "a"));
}

}  // namespace
}  // namespace vesk::shared
