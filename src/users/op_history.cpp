// The administrator's lists: the accounts with their login counts, and the operation history.
#include <map>
#include <optional>
#include <string>

#include "db/exclusion_page.hpp"
#include "db/read_rows.hpp"
#include "http/router.hpp"
#include "shared/session_guards.hpp"
#include "users/accounts.hpp"
#include "users/accounts_sql.hpp"

namespace vesk::users {

namespace {

namespace sql = accounts_sql;

std::string Contains(const std::string& part) { return "%" + part + "%"; }

/// The login rows per user name, over the whole history. nullopt after logging when the
/// statement fails; unreadable rows are logged and skipped.
std::optional<std::map<std::string, std::int64_t>> LoginCounts(db::Pool& main, base::Log& log,
                                                               const std::string& name_part) {
    std::string statement = sql::kLoginNames;
    db::Params params;
    if (!name_part.empty()) {
        statement += std::string(" AND ") + sql::kNameLike;
        params.emplace_back(Contains(name_part));
    }
    std::map<std::string, std::int64_t> counts;
    try {
        auto rows = main.Query(statement, params);
        const auto on_error = db::LogAndSkip(log, base::Log::Level::kError, "getUsers scan err:");
        for (const auto& name : db::ReadRows(rows, db::FirstText, on_error)) ++counts[name];
    } catch (const db::Error& e) {
        log.Error("getUsers query err:", e.what());
        return std::nullopt;
    }
    return counts;
}

/// Counts and reads one page into `resp` (`total`, and `data` filled by `from_row` per row). A
/// failed count leaves the answer empty; a row that cannot be read is logged and skipped; a failed
/// page statement keeps the total. The log texts carry the route's label.
template <class Resp, class FromRow>
void ReadPage(db::Pool& main, base::Log& log, db::ExclusionPage& page, const char* label, std::int32_t index,
              std::int32_t count, Resp& resp, FromRow from_row) {
    try {
        resp.total = page.Count(main, log);
    } catch (const db::Error& e) {
        log.Error(std::string(label) + " query %s err:%v", page.CountSql(), e.what());
        return;
    }
    try {
        auto rows = page.Page(main, index, count);
        const auto on_error = db::LogAndSkip(log, base::Log::Level::kError, std::string(label) + " scan Error");
        for (auto& d : db::ReadRows(rows, from_row, on_error)) {
            if (!resp.data) resp.data.emplace();
            resp.data->push_back(std::move(d));
        }
    } catch (const db::Error& e) {
        log.Error(std::string(label) + " Query err:%v", e.what());
    }
}

}  // namespace

model::GetUsersResp GetUsers(db::Db main, base::Log& log, const model::getUsersReq& req) {
    model::GetUsersResp resp;
    const auto logins = LoginCounts(main.pool, log, req.id);
    if (!logins) return resp;

    db::ExclusionPage page(main.dialect, "[userinfo]", sql::kUserColumns);
    if (!req.id.empty()) page.Where(sql::kNameLike, {Contains(req.id)});
    page.OrderBy("[ID]", false).IdColumn("[ID]");

    ReadPage(main.pool, log, page, "getUsers", req.index, req.count, resp, sql::UserFromRow);
    if (resp.data) {
        for (auto& d : *resp.data) {
            if (const auto it = logins->find(d.username); it != logins->end()) d.cnt = it->second;
        }
    }
    return resp;
}

model::getUserOpHistoryResp GetUserOpHistory(db::Db main, base::Log& log, const model::getUserOpHistoryReq& req) {
    model::getUserOpHistoryResp resp;
    db::ExclusionPage page(main.dialect, "[user_op_history]", sql::kHistoryColumns);
    if (!req.user.empty()) page.Where(sql::kNameLike, {Contains(req.user)});
    if (!req.b_time.empty()) page.Where(sql::kTimeWindow, {req.b_time, req.e_time});
    page.OrderBy("[ID]", true).IdColumn("[ID]");

    ReadPage(main.pool, log, page, "getUserOpHistory", req.index, req.count, resp, sql::HistoryFromRow);
    return resp;
}

void RegisterOpHistoryRoute(http::Router& router, const Deps& d) {
    http::JsonOptions<model::getUserOpHistoryReq> options;
    options.lines = http::Lines::kStdout;
    options.label = "getUserOpHistory";
    options.guard = shared::GuardSysAdmin(d.sessions, d.clock, &model::getUserOpHistoryReq::opuser,
                                          &model::getUserOpHistoryReq::opuser_uuid);
    router.Json<model::getUserOpHistoryReq>(
        "getuh", [d](const model::getUserOpHistoryReq& req) { return GetUserOpHistory(d.main, d.log, req); },
        std::move(options));
}

}  // namespace vesk::users
