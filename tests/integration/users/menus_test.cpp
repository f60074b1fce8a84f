/*
 * Checks the menus that getMenu and getMenu_en return for accounts of different roles and
 * departments. The fixture's constructor inserts the accounts and opens sessions, Menu sends a
 * request and takes out its data, and Shape folds that JSON into one line so that a whole menu
 * compares as a single string. The sessions age with the server's hand-moved clock, so within a
 * test the order of requests and clock steps matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/route_server.hpp"

namespace vesk::test {
namespace {

using nlohmann::json;

/// The menu as "group:path,path|group:path": what each level and account gets.
std::string Shape(const json& data) {
    // A user without a menu gets null as data. An empty array would give an empty string instead,
    // so the two cases stay distinguishable.
    if (data.is_null()) return "null";
    std::string out;
    for (const auto& g : data) {
        // The bar goes before every group but the first: group 1 with /a and /b, then group 2 with
        // /c, gives "1:/a,/b|2:/c".
        if (!out.empty()) out += "|";
        out += g["index"].get<std::string>() + ":";
        bool first = true;
        for (const auto& item : g["items"]) {
            out += (first ? "" : ",") + item["index"].get<std::string>();
            first = false;
        }
    }
    return out;
}

class MenusTest : public ::testing::Test {
  protected:
    MenusTest() {
        srv_.Exec(
            "INSERT INTO userinfo (username, password, role, department) VALUES"
            "('guest', 'x', '访客', ''),"
            "('member', 'x', '项目成员', '钻井'),"
            "('maint', 'x', '部门经理', '维保部'),"
            "('maint2', 'x', '部门经理', '维保事业部'),"
            "('auth', 'x', '授权管理员', ''),"
            "('VO_acount', 'x', '系统管理员', ''),"
            "('root', 'x', '系统管理员', ''),"
            "('odd', 'x', '司机', '');");
        // "gone" gets a session although no row was inserted for it, so only its account is
        // missing; "stranger", used below, has neither.
        for (const char* user : {"guest", "member", "maint", "maint2", "auth", "VO_acount", "root", "odd", "gone"}) {
            srv_.Session(user, "");
        }
    }
    json Menu(const std::string& route, const std::string& user) {
        return srv_.Call(route, {{"username", user}})["data"];
    }
    RouteServer srv_;
};

TEST_F(MenusTest, GroupsAndEntriesFollowLevelDepartmentAndRestriction) {
    struct Case {
        const char* user;
        const char* zh;
        const char* en;
    };
    // "maint" and "maint2" share a role, and only the department gives the former /lcm.
    // "VO_acount" and "root" share role and department, yet the former's Chinese menu lacks
    // /up_off_well. The English menus have neither /up_off_well nor /nbs and put /tools after /nb.
    // Order counts too: groups 2 and 3 come last.
    const Case cases[] = {
        {"guest", "1:/info,/history,/wt,/es|4:/mh,/mhs|5:/ms,/fr,/mss|6:/ts",
         "1:/info,/history,/wt,/es|4:/mh,/mhs|5:/ms,/fr,/mss|6:/ts"},
        {"member", "1:/info,/history,/wt,/es|4:/mh,/up_off_well,/mhs", "1:/info,/history,/wt,/es|4:/mh,/mhs"},
        {"maint",
         "1:/info,/history,/wt,/es|4:/mh,/up_off_well,/mhs,/cmp,/srr|5:/ms,/fr,/mss,/tools,/lcm,/nb,/nbs,/dev|6:/ts",
         "1:/info,/history,/wt,/es|4:/mh,/mhs,/cmp,/srr|5:/ms,/fr,/mss,/lcm,/nb,/tools,/dev|6:/ts"},
        {"maint2",
         "1:/info,/history,/wt,/es|4:/mh,/up_off_well,/mhs,/cmp,/srr|5:/ms,/fr,/mss,/tools,/nb,/nbs,/dev|6:/ts",
         "1:/info,/history,/wt,/es|4:/mh,/mhs,/cmp,/srr|5:/ms,/fr,/mss,/nb,/tools,/dev|6:/ts"},
        {"auth", "1:/info,/history,/wt,/es|4:/mh,/up_off_well,/mhs|2:/auth,/authll",
         "1:/info,/history,/wt,/es|4:/mh,/mhs|2:/auth,/authll"},
        {"VO_acount",
         "1:/info,/history,/wt,/es|4:/mh,/mhs,/cmp,/srr|5:/ms,/fr,/mss,/tools,/lcm,/nb,/nbs,/dev|6:/ts|2:/auth,/authll|"
         "3:/user,/uh",
         "1:/info,/history,/wt,/es|4:/mh,/mhs,/cmp,/srr|5:/ms,/fr,/mss,/lcm,/nb,/tools,/dev|6:/ts|2:/auth,/authll|"
         "3:/user,/uh"},
        {"root",
         "1:/info,/history,/wt,/es|4:/mh,/up_off_well,/mhs,/cmp,/srr|5:/ms,/fr,/mss,/tools,/lcm,/nb,/nbs,/dev|6:/ts|"
         "2:/auth,/authll|3:/user,/uh",
         "1:/info,/history,/wt,/es|4:/mh,/mhs,/cmp,/srr|5:/ms,/fr,/mss,/lcm,/nb,/tools,/dev|6:/ts|2:/auth,/authll|"
         "3:/user,/uh"},
        {"odd", "null", "null"},       // a role without a level
        {"gone", "null", "null"},      // a session without an account
        {"stranger", "null", "null"},  // no session
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Shape(Menu("getMenu", c.user)), c.zh) << c.user;
        EXPECT_EQ(Shape(Menu("getMenu_en", c.user)), c.en) << c.user;
    }
}

TEST_F(MenusTest, TitlesIconsAndKeys) {
    // The raw body is compared because parsing into nlohmann::json sorts the keys and would lose
    // the order title, classname, svg.
    const std::string zh = srv_.CallRaw("getMenu", R"({"username":"guest"})").body;
    EXPECT_EQ(zh.substr(0, zh.find(R"(,"svg")")), R"({"data":[{"title":"测井数据","classname":"")");
    const json en = Menu("getMenu_en", "root");
    EXPECT_EQ(en[0]["title"], "Logging Data");
    // dump() writes the keys alphabetically, whatever order the server sent them in.
    EXPECT_EQ(en[0]["items"][2].dump(), R"({"index":"/wt","key":"/wt","title":"Type Of Logging Service"})");
    EXPECT_EQ(en[2]["title"], "Maintenance Management");
    // These subscripts are positions, not group indexes: root's groups come as 1, 4, 5, 6, 2, 3,
    // so en[2] is group 5 and en[5] is group 3.
    EXPECT_EQ(en[2]["items"][1]["title"], "Failure Rate Per 10,000m");
    EXPECT_EQ(en[5]["items"][1]["title"], "Operation Records");
    for (const auto& g : en) {
        EXPECT_EQ(g["classname"], "");
        EXPECT_EQ(g["key"], g["index"]);
        EXPECT_FALSE(g["svg"]["first"].get<std::string>().empty());
        // The second svg string must be empty for group 1 and filled for the other groups.
        EXPECT_EQ(g["svg"]["second"].get<std::string>().empty(), g["index"] == "1") << g["index"];
    }
    const json root_zh = Menu("getMenu", "root");
    EXPECT_EQ(root_zh[1]["items"][1]["title"], "人员工时核算统计");
    EXPECT_EQ(root_zh[5]["title"], "用户管理");
    const std::string lines = srv_.Lines();
    EXPECT_NE(lines.find("getMenu recv req end"), std::string::npos);
    // getMenu_en was called above as well, so its absence here shows that only the Chinese route
    // logs these lines.
    EXPECT_EQ(lines.find("getMenu_en recv"), std::string::npos);
}

TEST_F(MenusTest, MenuNeedsARefreshWithinSevenSeconds) {
    srv_.clock().Advance(std::chrono::milliseconds(6900));
    EXPECT_NE(Shape(Menu("getMenu", "guest")), "null");
    // The session is now 8 s old. Had the request at 6.9 s renewed it, it would be 1.1 s old and
    // still give a menu.
    srv_.clock().Advance(std::chrono::milliseconds(1100));
    EXPECT_EQ(Shape(Menu("getMenu", "guest")), "null");
    EXPECT_EQ(Shape(Menu("getMenu_en", "guest")), "null");
}

}  // namespace
}  // namespace vesk::test
