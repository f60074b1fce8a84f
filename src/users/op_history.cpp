// The administrator's lists: the accounts with their login counts, and the operation history.
#include <map>
#include <optional>
#include <string>

#include "db/exclusion_page.hpp"
#include "http/router.hpp"
#include "shared/services.hpp"
#include "shared/session_guards.hpp"
#include "users/accounts.hpp"
#include "users/accounts_sql.hpp"

namespace vesk::users {

namespace {

namespace sql = accounts_sql;

std::string Contains(const std::string& part) { return "%" + part + "%"; }

/// The login rows per user name, over the whole history. nullopt after logging when the
/// statement fails; unreadable rows are logged and skipped.
std::optional<std::map<std::string, std::int64_t>> LoginCounts(core::Services& s, const std::string& name_part) {
    std::string statement = sql::kLoginNames;
    core::db::Params params;
    if (!name_part.empty()) {
        statement += std::string(" AND ") + sql::kNameLike;
        params.emplace_back(Contains(name_part));
    }
    std::map<std::string, std::int64_t> counts;
    try {
        auto rows = s.main.Query(statement, params);
        while (rows.Next()) {
            try {
                ++counts[rows.Text(0)];
            } catch (const core::db::Error& e) {
                s.log.Error("getUsers scan err:", e.what());
            }
        }
    } catch (const core::db::Error& e) {
        s.log.Error("getUsers query err:", e.what());
        return std::nullopt;
    }
    return counts;
}

/// Counts and reads one page into `resp` (`total`, and `data` filled by `scan` per row). A failed
/// count leaves the answer empty; a row that cannot be read is logged and skipped; a failed page
/// statement keeps the total. The log texts carry the route's label.
template <class Resp, class Scan>
void ReadPage(core::Services& s, core::db::ExclusionPage& page, const char* label, std::int32_t index,
              std::int32_t count, Resp& resp, Scan scan) {
    const auto total = page.Count(s.main, s.log);
    if (total.error) {
        s.log.Error(std::string(label) + " query %s err:%v", page.CountSql(), *total.error);
        return;
    }
    resp.total = total.count;
    try {
        auto rows = page.Page(s.main, index, count);
        while (rows.Next()) {
            try {
                auto d = scan(rows);
                if (!resp.data) resp.data.emplace();
                resp.data->push_back(std::move(d));
            } catch (const core::db::Error& e) {
                s.log.Error(std::string(label) + " scan Error", e.what());
            }
        }
    } catch (const core::db::Error& e) {
        s.log.Error(std::string(label) + " Query err:%v", e.what());
    }
}

}  // namespace

model::GetUsersResp GetUsers(core::Services& s, const model::getUsersReq& req) {
    model::GetUsersResp resp;
    const auto logins = LoginCounts(s, req.id);
    if (!logins) return resp;

    core::db::ExclusionPage page(s.dialect, "[userinfo]", sql::kUserColumns);
    if (!req.id.empty()) page.Where(sql::kNameLike, {Contains(req.id)});
    page.OrderBy("[ID]", false).IdColumn("[ID]");

    ReadPage(s, page, "getUsers", req.index, req.count, resp, [&](const core::db::Rows& rows) {
        model::GetUsersRespdata d;
        d.userid = rows.Int(0);
        d.username = rows.Text(1);
        rows.Text(2);  // a NULL password fails the row as the other required columns do
        d.userrole = rows.Text(3);
        d.user_department = rows.TextOrNull(4).value_or("");
        d.cnt = rows.IntOrNull(5).value_or(0);
        d.loginTime = rows.TextOrNull(6).value_or("");
        if (const auto it = logins->find(d.username); it != logins->end()) d.cnt = it->second;
        return d;
    });
    return resp;
}

model::getUserOpHistoryResp GetUserOpHistory(core::Services& s, const model::getUserOpHistoryReq& req) {
    model::getUserOpHistoryResp resp;
    core::db::ExclusionPage page(s.dialect, "[user_op_history]", sql::kHistoryColumns);
    if (!req.user.empty()) page.Where(sql::kNameLike, {Contains(req.user)});
    if (!req.b_time.empty()) page.Where(sql::kTimeWindow, {req.b_time, req.e_time});
    page.OrderBy("[ID]", true).IdColumn("[ID]");

    ReadPage(s, page, "getUserOpHistory", req.index, req.count, resp, [](const core::db::Rows& rows) {
        model::getUserOpHistoryRespData d;
        d.username = rows.Text(0);
        d.time = rows.Text(1);
        d.op_text = rows.Text(2);
        return d;
    });
    return resp;
}

void RegisterOpHistoryRoute(core::http::Router& router, core::Services& s) {
    core::http::JsonOptions<model::getUserOpHistoryReq> options;
    options.lines = core::http::Lines::kStdout;
    options.label = "getUserOpHistory";
    options.guard =
        core::GuardSysAdmin(s, &model::getUserOpHistoryReq::opuser, &model::getUserOpHistoryReq::opuser_uuid);
    router.Json<model::getUserOpHistoryReq>(
        "getuh", [&s](const model::getUserOpHistoryReq& req) { return GetUserOpHistory(s, req); }, std::move(options));
}

}  // namespace vesk::users
