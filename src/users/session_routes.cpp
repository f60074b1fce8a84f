// The routes that manage sessions: login, logout and keep-alive.
#include "users/session_routes.hpp"

#include <chrono>
#include <memory>

#include "base/clock.hpp"
#include "db/db.hpp"
#include "http/router.hpp"
#include "shared/sessions.hpp"
#include "users/password.hpp"
#include "users/sql.hpp"
#include "users/user_info.hpp"

namespace vesk::users {

namespace {

constexpr std::string_view kExpiredText = "用户时间已到期，请联系管理员。";
constexpr std::string_view kLoginHistoryText = "登录云平台系统";
constexpr std::string_view kMainPage = "main.html";

bool IsMaintenanceDepartment(std::string_view department) {
    return department == "维保部" || department == "维保事业部";
}

/// Counts a login in `userinfo` and records it in the history; failures are logged only.
void RecordLogin(db::Pool& main, base::Log& log, const model::GetUsersRespdata& account, base::SysTime now) {
    const std::string login_time = base::FormatLocalDateTime(now);
    try {
        // The statement selects by name and not by ID, so every row of that name is counted. A
        // NULL count becomes 1 through COALESCE.
        main.Exec(sql::kCountLogin, {login_time, account.username});
    } catch (const db::Error& e) {
        log.Error("update userinfo cnt err:", e.what());
        // Stops here so that no history record is written for a login that was not counted.
        return;
    }
    try {
        main.Exec(sql::kInsertHistory, {account.username, login_time, std::int64_t{1}, std::string(kLoginHistoryText)});
    } catch (const db::Error& e) {
        log.Error("insert user_op_history err:", e.what());
    }
}

/// Replaces a legacy clear-text password, or a hash of older parameters, with a new hash, unless
/// the row changed meanwhile; the parameter sets that checks pay for are read again after it.
void RehashPassword(db::Pool& main, base::Log& log, shared::PasswordParameters& params,
                    const model::GetUsersRespdata& account, std::string_view typed, std::string_view client) {
    try {
        // The stored text read at login is part of the condition: if another request has replaced
        // it since, 0 rows match, the newer password stays and the parameter sets need no new
        // read.
        if (main.Exec(sql::kRehashPassword, {HashPassword(typed, client), account.userid, account.password}) == 0) {
            return;
        }
    } catch (const std::exception& e) {
        // Anything HashPassword throws ends here too, so it cannot undo the session that Login has
        // already stored.
        log.Error("update userinfo password err:", e.what());
        return;
    }
    ReadPasswordParameters(params, main, log);
}

}  // namespace

// The outcome is in r: -1 for an empty field, a failed lookup, an unknown name or a wrong
// password, 2 for an expired account, 1 for a right password while another session is live. On
// success r keeps its initial value and uuid holds the token.
http::Reply<model::LoginResp> Login(const Deps& d, const model::LoginReq& req, std::string_view client) {
    using Reply = http::Reply<model::LoginResp>;
    model::LoginResp resp;
    if (req.username.empty() || req.password.empty()) {
        resp.r = -1;
        return Reply::NoEndLine(std::move(resp));
    }
    if (d.overdue_accounts.Expired(req.username, d.clock)) {
        resp.r = 2;
        resp.err_text = kExpiredText;
        return Reply::NoEndLine(std::move(resp));
    }

    const auto info = GetUserInfo(d.main.pool, d.log, req.username);
    const auto& account = info.data;
    // Checked before userid: after a failed query userid is 0 too, which would read as an unknown
    // user.
    if (info.error) {
        resp.r = -1;
        d.log.Error("login::getUserInfo err:", *info.error);
    } else if (account.userid == 0) {
        resp.r = -1;
        // The result is dropped: the check is made for its cost, so that an unknown name takes
        // about as long to refuse as a wrong password.
        VerifyAgainstDummy(req.password, d.password_parameters.Get(), client);
        d.log.Error("无该用户信息：%s", req.username);
    } else if (account.username != req.username && d.overdue_accounts.Expired(account.username, d.clock)) {
        // SQL Server finds the account under another case or with trailing blanks: the stored name counts.
        resp.r = 2;
        resp.err_text = kExpiredText;
        return Reply::NoEndLine(std::move(resp));
    } else {
        // Sessions are kept under the account's name as stored, and found under the name as typed too.
        std::string token;
        bool already_online = false;
        const base::SysTime now = d.clock.Now();
        // A visitor joins the live session by taking over its token; for other roles a live
        // session blocks the login, which is told only after the password check.
        if (auto live = d.sessions.LiveToken(account.username, now)) {
            if (account.userrole == shared::kRoleVisitor) {
                token = std::move(*live);
            } else {
                already_online = true;
            }
        }

        const PasswordMatch match = CheckPassword(req.password, account.password, d.password_parameters.Get(), client);
        // A wrong password goes before already_online, so r 1 reaches only a client that knows the
        // password.
        if (match == PasswordMatch::kWrong) {
            resp.r = -1;
        } else if (already_online) {
            resp.r = 1;
        } else {
            // Still empty unless a visitor shares a live session.
            if (token.empty()) token = shared::GetUuid();
            const base::SysTime login_time = d.clock.Now();  // the password check takes a while
            resp.level = d.user_levels.Level(account.userrole);
            resp.did = IsMaintenanceDepartment(account.user_department) ? 1 : 0;
            auto stat = std::make_shared<shared::VeskUserStat>();
            stat->Uuid = token;
            stat->Username = account.username;
            stat->RefreshTime = login_time;
            stat->ExpireTime = login_time + d.sessions.ExpireTimeSpan();
            stat->UserRole = account.userrole;
            d.sessions.Put(std::move(stat), req.username);
            resp.uuid = token;
            // The typed password is at hand only during the login, so an old stored form is
            // replaced here, once the check has accepted it.
            if (NeedsRewrite(match))
                RehashPassword(d.main.pool, d.log, d.password_parameters, account, req.password, client);
            if (account.userrole != shared::kRoleVisitor) RecordLogin(d.main.pool, d.log, account, login_time);
        }
    }
    // Wrong passwords and failed lookups come through here as well, so url is no sign of success.
    resp.url = kMainPage;
    return Reply::Ok(std::move(resp));
}

model::CommonResp RefreshUser(const shared::Sessions& sessions, const base::Clock& clock,
                              const model::RefreshUserReq& req) {
    model::CommonResp resp;
    resp.r = sessions.Refresh(req.username, req.uuid, clock.Now()) ? 0 : -1;
    return resp;
}

// The handlers copy d because they run after this function has returned.
void RegisterSessionRoutes(http::Router& router, const Deps& d) {
    http::JsonOptions<model::LoginReq> login;
    login.label = "Login";
    login.announce = "登录接口----------------";
    router.Json<model::LoginReq>(
        "login", [d](const model::LoginReq& req, const http::CallContext& ctx) { return Login(d, req, ctx.client); },
        std::move(login));
    http::JsonOptions<model::LoginOutReq> logout;
    logout.lines = http::Lines::kStdout;
    logout.label = "LoginOut";
    router.Json<model::LoginOutReq>(
        "loginOut", [](const model::LoginOutReq&) { return model::CommonResp{0}; }, std::move(logout));
    router.Json<model::RefreshUserReq>(
        "refreshUser", [d](const model::RefreshUserReq& req) { return RefreshUser(d.sessions, d.clock, req); });
}

}  // namespace vesk::users
