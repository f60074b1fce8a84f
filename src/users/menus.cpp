/*
 * Builds the navigation menu for a user, in Chinese or English, and registers one route for each
 * language. GetMenu reads the account, turns its role into a level from 0 to 4 and passes level
 * and department to ChineseMenu or EnglishMenu. Those two append groups through Group, whose
 * number identifies a group but does not give its position: level 0 gets 1, 4, 5, 6, 2, 3 in that
 * order. The two builders state their level rules separately, so a change to who sees a page has
 * to be made in both.
 */
#include "users/menus.hpp"

#include <string>
#include <vector>

#include "http/router.hpp"
#include "shared/session_guards.hpp"
#include "shared/sessions.hpp"
#include "users/user_info.hpp"

namespace vesk::users {

namespace {

// Group icons (24 x 24 view box); group 1 is drawn with one path, the others with two.
constexpr const char* kIconData = "M3 3h18v2H3zM3 9h12v2H3zM3 15h18v2H3zM3 21h9v-2H3z";
constexpr const char* kIconAuth1 = "M12 1 3 5v6c0 5.5 3.8 10.7 9 12 5.2-1.3 9-6.5 9-12V5z";
constexpr const char* kIconAuth2 = "M10 17l-4-4 1.4-1.4 2.6 2.6 6.6-6.6L18 9z";
constexpr const char* kIconUser1 = "M12 12a4 4 0 1 0 0-8 4 4 0 0 0 0 8z";
constexpr const char* kIconUser2 = "M4 20c0-4 3.6-6 8-6s8 2 8 6z";
constexpr const char* kIconHours1 = "M12 2a10 10 0 1 0 0 20 10 10 0 0 0 0-20zm0 18a8 8 0 1 1 0-16 8 8 0 0 1 0 16z";
constexpr const char* kIconHours2 = "M12.5 7H11v6l5.2 3.2.8-1.3-4.5-2.7z";
constexpr const char* kIconMaint1 =
    "M22.7 19l-9.1-9.1c.9-2.3.4-5-1.5-6.9-2-2-5-2.4-7.4-1.3L9 6 6 9 1.6 4.7C.4 7.1.9 10.1 2.9 12.1c1.9 1.9 4.6 2.4 6.9 "
    "1.5l9.1 9.1c.4.4 1 .4 1.4 0l2.3-2.3c.5-.4.5-1.1.1-1.4z";
constexpr const char* kIconMaint2 = "M6 9l3-3";
constexpr const char* kIconTemp1 = "M15 13V5a3 3 0 0 0-6 0v8a5 5 0 1 0 6 0z";
constexpr const char* kIconTemp2 = "M12 9a1 1 0 0 0-1 1v5.2a2 2 0 1 0 2 0V10a1 1 0 0 0-1-1z";

struct Entry {
    const char* path;
    const char* title;
};

// Turns a list of entries into one group of the answer. The number becomes both index and key, and
// both icon paths are passed on as given, so group 1 hands over an empty second one.
model::GetMenuRespData Group(const char* number, const char* title, const char* first, const char* second,
                             const std::vector<Entry>& entries) {
    model::GetMenuRespData g;
    g.title = title;
    g.svg = {first, second};
    g.index = number;
    g.key = number;
    // The path fills two fields of the item and the title moves to the front: {"/info", "Real Time
    // Data"} becomes {"Real Time Data", "/info", "/info"}.
    for (const auto& e : entries) g.items.push_back({e.title, e.path, e.path});
    return g;
}

// Level 3 gets only groups 1 and 4, level 2 adds 2, levels 1 and 4 add 5 and 6 instead, and level
// 0 gets all six.
std::vector<model::GetMenuRespData> ChineseMenu(int level, const std::string& department, bool restricted) {
    const bool admin_or_manager = level == 0 || level == 1;
    const bool visitor = level == 4;
    // Level 1 needs exactly this department text as well; level 0 passes whatever the department.
    const bool lcm = level == 0 || (level == 1 && department == "维保部");
    std::vector<model::GetMenuRespData> groups;

    groups.push_back(Group(
        "1", "测井数据", kIconData, "",
        {{"/info", "测井实时数据"}, {"/history", "测井历史数据"}, {"/wt", "测井类型统计"}, {"/es", "测井工程服务"}}));

    std::vector<Entry> hours{{"/mh", "全部井仪器井下工时统计"}};
    // Pushed between /mh and /mhs because the order of the pushes is the order of the items in the
    // group.
    if (!visitor && !restricted) hours.push_back({"/up_off_well", "人员工时核算统计"});
    hours.push_back({"/mhs", "单井施工信息查询"});
    if (admin_or_manager) {
        hours.push_back({"/cmp", "施工管理报表"});
        hours.push_back({"/srr", "现场记录报表"});
    }
    groups.push_back(Group("4", "工时统计管理", kIconHours1, kIconHours2, hours));

    // Levels 2 and 3 skip both groups. A visitor gets group 5 with just its first three pages,
    // since each further entry excludes level 4.
    if (admin_or_manager || visitor) {
        std::vector<Entry> maint{{"/ms", "仪器MTBF统计"}, {"/fr", "万米故障率统计"}, {"/mss", "仪器维保信息统计"}};
        if (!visitor) maint.push_back({"/tools", "仪器预警报告"});
        if (lcm) maint.push_back({"/lcm", "仪器生命周期管理"});
        if (!visitor) {
            maint.push_back({"/nb", "电池统计"});
            maint.push_back({"/nbs", "电池信息查询"});
            maint.push_back({"/dev", "设备资产管理"});
        }
        groups.push_back(Group("5", "维保统计管理", kIconMaint1, kIconMaint2, maint));
        groups.push_back(Group("6", "温度统计管理", kIconTemp1, kIconTemp2, {{"/ts", "仪器温度区间统计"}}));
    }
    if (level == 0 || level == 2) {
        groups.push_back(
            Group("2", "仪器授权管理", kIconAuth1, kIconAuth2, {{"/auth", "仪器授权"}, {"/authll", "仪器历史经纬"}}));
    }
    if (level == 0) {
        groups.push_back(
            Group("3", "用户管理", kIconUser1, kIconUser2, {{"/user", "用户信息"}, {"/uh", "用户操作记录"}}));
    }
    return groups;
}

// Takes no restricted flag, because the one page that flag hides, /up_off_well, is not in this
// menu. The items of group 5 also differ in order: /tools follows /nb here.
std::vector<model::GetMenuRespData> EnglishMenu(int level, const std::string& department) {
    const bool admin_or_manager = level == 0 || level == 1;
    const bool visitor = level == 4;
    // The department is compared with its Chinese name here too: it comes from the account, not
    // from the menu language.
    const bool lcm = level == 0 || (level == 1 && department == "维保部");
    std::vector<model::GetMenuRespData> groups;

    groups.push_back(Group("1", "Logging Data", kIconData, "",
                           {{"/info", "Real Time Data"},
                            {"/history", "Historical Data"},
                            {"/wt", "Type Of Logging Service"},
                            {"/es", "Engineering Information"}}));

    std::vector<Entry> hours{{"/mh", "Works Schedule"}, {"/mhs", "Construction State"}};
    if (admin_or_manager) {
        hours.push_back({"/cmp", "Construction Management Report"});
        hours.push_back({"/srr", "Construction Record Report"});
    }
    groups.push_back(Group("4", "Construction Management", kIconHours1, kIconHours2, hours));

    if (admin_or_manager || visitor) {
        std::vector<Entry> maint{
            {"/ms", "MTBF"}, {"/fr", "Failure Rate Per 10,000m"}, {"/mss", "Instrument Maintenance"}};
        if (lcm) maint.push_back({"/lcm", "Life Cycle Management"});
        if (!visitor) {
            maint.push_back({"/nb", "Battery Record"});
            maint.push_back({"/tools", "Instrument Fault Warning Report"});
            maint.push_back({"/dev", "Equipment Asset Management Report"});
        }
        groups.push_back(Group("5", "Maintenance Management", kIconMaint1, kIconMaint2, maint));
        groups.push_back(
            Group("6", "Temperature Statistical", kIconTemp1, kIconTemp2, {{"/ts", "Instrument Usage Temperature"}}));
    }
    if (level == 0 || level == 2) {
        groups.push_back(
            Group("2", "Authorization Management", kIconAuth1, kIconAuth2,
                  {{"/auth", "Instrument Authorization"}, {"/authll", "Instrument Historical Use Of Long And Lat"}}));
    }
    if (level == 0) {
        groups.push_back(Group("3", "User Management", kIconUser1, kIconUser2,
                               {{"/user", "User Information"}, {"/uh", "Operation Records"}}));
    }
    return groups;
}

}  // namespace

model::GetMenuResp GetMenu(db::Pool& main, base::Log& log, const shared::UserLevels& user_levels,
                           const shared::SpeUsers& spe_user, const model::GetMenuReq& req, MenuLang lang) {
    model::GetMenuResp resp;
    const UserInfo info = GetUserInfo(main, log, req.username);
    if (info.error) return resp;
    const int level = user_levels.Level(info.data.userrole);
    // Both builders add groups 1 and 4 without looking at the level, so a level outside 0 to 4 has
    // to stop here or it would still get a menu.
    if (level < 0 || level > 4) return resp;
    // The restricted look-up runs for the Chinese menu only; a cloud account found under the
    // request's user name is what counts as restricted.
    resp.data = lang == MenuLang::kZh
                    ? ChineseMenu(level, info.data.user_department, spe_user.CloudAccount(req.username).has_value())
                    : EnglishMenu(level, info.data.user_department);
    return resp;
}

void RegisterMenuRoutes(http::Router& router, const Deps& d) {
    http::JsonOptions<model::GetMenuReq> zh;
    zh.label = "getMenu";
    // The guard gets the same field that GetMenu looks up, so the name it checks is the name whose
    // menu is built.
    zh.guard = shared::GuardUser(d.sessions, d.clock, &model::GetMenuReq::username);
    // The handler keeps its own copy of d because it runs after this function has returned.
    router.Json<model::GetMenuReq>(
        "getMenu",
        [d](const model::GetMenuReq& req) {
            return GetMenu(d.main.pool, d.log, d.user_levels, d.spe_user, req, MenuLang::kZh);
        },
        std::move(zh));

    http::JsonOptions<model::GetMenuReq> en;
    en.lines = http::Lines::kStdout;
    en.label = "getMenu";
    en.guard = shared::GuardUser(d.sessions, d.clock, &model::GetMenuReq::username);
    router.Json<model::GetMenuReq>(
        "getMenu_en",
        [d](const model::GetMenuReq& req) {
            return GetMenu(d.main.pool, d.log, d.user_levels, d.spe_user, req, MenuLang::kEn);
        },
        std::move(en));
}

}  // namespace vesk::users
