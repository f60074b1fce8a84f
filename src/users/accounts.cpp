// Account routes: the visitor accounts, the administrator's changes and the credential check.
#include "users/accounts.hpp"

#include <mutex>
#include <optional>
#include <string>

#include "base/clock.hpp"
#include "http/router.hpp"
#include "shared/session_guards.hpp"
#include "shared/sessions.hpp"
#include "users/accounts_sql.hpp"
#include "users/password.hpp"
#include "users/user_info.hpp"

namespace vesk::users {

namespace {

namespace sql = accounts_sql;

// These codes go to the op_type column of user_op_history. None of them may be 0, which
// HistoryEntry uses for "nothing to record", or 1, which the login statistics select as logins.
constexpr std::int64_t kHistoryAdd = 10001;
constexpr std::int64_t kHistoryChange = 10002;
constexpr std::int64_t kHistoryRemove = 10003;

/// Held across an account's name test and the write that follows it, so that two requests cannot
/// give two accounts one name.
std::mutex account_names;

/// Whether another account (any but `except_id`, when given) has the name. Throws db::Error.
bool NameTaken(db::Pool& main, const std::string& name, std::optional<std::int64_t> except_id) {
    // A change passes its own ID, so an account that keeps its name does not collide with itself.
    // The database decides which names are equal, and one row is enough to answer.
    auto rows =
        except_id ? main.Query(sql::kOtherUserIdsByName, {name, *except_id}) : main.Query(sql::kUserIdsByName, {name});
    return rows.Next();
}

/// The name test and the insert of a visitor account, as one step. `label` names the route in
/// its log lines. Answers 0 created, 1 taken, -1 failed.
std::int32_t AddVisitor(db::Pool& main, base::Log& log, const model::PostUserReq& req, const std::string& label,
                        std::string_view client) {
    // The lock covers the hash as well as the insert, so account creations and changes in this
    // process run one at a time.
    std::lock_guard lock(account_names);
    try {
        if (NameTaken(main, req.username, std::nullopt)) return 1;
    } catch (const db::Error& e) {
        log.Error(label + " get user cnt err:%v", e.what());
        return -1;
    }
    // The catch is wider than db::Error because HashPassword runs in the same block; any standard
    // exception from either step becomes -1 and no account is reported as created.
    try {
        main.Exec(sql::kInsertUser, {req.username, HashPassword(req.password, client),
                                     std::string(shared::kRoleVisitor), req.department});
    } catch (const std::exception& e) {
        log.Info(label + " Exec Error:", e.what());
        return -1;
    }
    return 0;
}

// A type of 0 means that there is nothing to record; PostUser tests it before it writes a history
// row.
struct HistoryEntry {
    std::int64_t type = 0;
    std::string text;
};

/// The account change of `req`: the answer and, on success, what the history records.
std::int32_t ChangeAccount(db::Pool& main, base::Log& log, const model::PostUserReq& req, std::string_view client,
                           HistoryEntry& history) {
    // This is the mutex AddVisitor takes, so a visitor's registration and an administrator's
    // change cannot both pass the name test for one name. It is not recursive: nothing called from
    // here may lock it again.
    std::lock_guard lock(account_names);
    const bool add = req.oper_type == 1;
    // A removal needs no name test. An add is tested against every account, a change against every
    // account but req.id.
    if (add || req.oper_type == 2) {
        try {
            if (NameTaken(main, req.username, add ? std::nullopt : std::optional<std::int64_t>(req.id))) return 1;
        } catch (const db::Error& e) {
            log.Error("postUser get user cnt err:%v", e.what());
            return -1;
        }
    }
    try {
        if (add) {
            main.Exec(sql::kInsertUser, {req.username, HashPassword(req.password, client), req.role, req.department});
            history = {kHistoryAdd, "新增用户" + req.username};
        } else if (req.oper_type == 2) {
            // An empty password in a change means that the stored one is kept, so the statement
            // used here leaves the password column out instead of storing the hash of an empty
            // text.
            if (req.password.empty()) {
                main.Exec(sql::kUpdateUserKeepPassword, {req.username, req.role, req.department, std::int64_t{req.id}});
            } else {
                main.Exec(sql::kUpdateUser, {req.username, HashPassword(req.password, client), req.role, req.department,
                                             std::int64_t{req.id}});
            }
            history = {kHistoryChange, "修改用户" + req.username};
        } else {
            // The history text needs the name, which can no longer be read once the row is
            // deleted. The inner block ends the life of the result set before the delete is
            // executed.
            std::string removed_name;
            {
                auto rows = main.Query(sql::kUserNameById, {std::int64_t{req.id}});
                if (rows.Next()) removed_name = rows.TextOrNull(0).value_or("");
            }
            // When the delete reports no row, for example because the ID is unknown, history.type
            // stays 0: the answer is still 0, but PostUser then writes no history.
            if (main.Exec(sql::kDeleteUser, {std::int64_t{req.id}}) > 0) {
                history = {kHistoryRemove, "删除用户" + removed_name};
            }
        }
    } catch (const std::exception& e) {
        log.Info("postUser Exec Error:", e.what());
        return -1;
    }
    return 0;
}

}  // namespace

http::Reply<model::CommonResp> RegisterUser(db::Pool& main, base::Log& log, const model::PostUserReq& req,
                                            std::string_view client) {
    using Reply = http::Reply<model::CommonResp>;
    if (req.username.empty() || req.password.empty()) return Reply::NoEndLine({-1});
    return Reply::Ok({AddVisitor(main, log, req, "registerUser", client)});
}

model::addUserByVeskResp AddUserByVesk(db::Pool& main, base::Log& log, const model::PostUserReq& req,
                                       std::string_view client) {
    model::addUserByVeskResp resp;
    // The early return hands back the ret that the model starts with; only AddVisitor's answer
    // replaces it.
    if (req.username.empty() || req.password.empty()) return resp;
    resp.ret = AddVisitor(main, log, req, "addUserByVesk", client);
    return resp;
}

model::PostUserResp PostUser(db::Pool& main, base::Log& log, const base::Clock& clock,
                             shared::PasswordParameters& password_parameters, const model::PostUserReq& req,
                             std::string_view client) {
    model::PostUserResp resp;
    // A change and a removal find their account by ID, so an ID of 0 is refused before the lock is
    // taken or the database is asked.
    if ((req.oper_type == 2 || req.oper_type == 3) && req.id == 0) {
        log.Info("update userinfo req id ==0");
        return resp;
    }
    // ChangeAccount treats whatever is neither 1 nor 2 as a removal. Without this range test, an
    // oper_type of 7 would delete the account of req.id.
    if (req.oper_type < 1 || req.oper_type > 3) return resp;

    HistoryEntry history;
    resp.r = ChangeAccount(main, log, req, client, history);
    // A changed password or a removed account may have taken the last hash of some parameters.
    if (resp.r == 0 && req.oper_type != 1) ReadPasswordParameters(password_parameters, main, log);
    if (resp.r != 0 || history.type == 0) return resp;
    // The account change has already been executed here, so a failed history insert is only logged
    // and resp.r stays 0.
    try {
        main.Exec(sql::kInsertHistory,
                  {req.opuser, base::FormatLocalDateTime(clock.Now()), history.type, history.text});
    } catch (const db::Error& e) {
        log.Error("postUser insert user_op_history err:", e.what());
    }
    return resp;
}

// The answer starts as a refusal and becomes 0 in a single place, after the password check.
// Expired, unknown, unreadable and wrong-password cases therefore return the same ret, and only
// the log tells a failed look-up apart.
model::addUserByVeskResp UserAuth(db::Pool& main, base::Log& log, const base::Clock& clock,
                                  const shared::OverdueAccounts& overdue_accounts,
                                  const shared::PasswordParameters& password_parameters, const model::PostUserReq& req,
                                  std::string_view client) {
    model::addUserByVeskResp resp;
    if (req.username.empty() || req.password.empty()) return resp;
    if (overdue_accounts.Expired(req.username, clock)) return resp;
    const UserInfo info = GetUserInfo(main, log, req.username);
    if (info.error) {
        log.Error("userAuth::getUserInfo err:", *info.error);
        return resp;
    }
    // A userid of 0 with no error means that no account was found. The password still goes through
    // a verification with the same parameters and client, so that an unknown name is not answered
    // ahead of the password work.
    if (info.data.userid == 0) {
        VerifyAgainstDummy(req.password, password_parameters.Get(), client);
        return resp;
    }
    // Everything except kWrong is accepted, so a value added to PasswordMatch would count as a
    // match here unless this test changes too.
    if (CheckPassword(req.password, info.data.password, password_parameters.Get(), client) != PasswordMatch::kWrong) {
        resp.ret = 0;
    }
    return resp;
}

// The handlers keep a copy of Deps, but its reference members still point to the original objects,
// which must outlive the registered routes.
void RegisterAccountAdminRoutes(http::Router& router, const Deps& d) {
    http::JsonOptions<model::getUsersReq> list;
    list.lines = http::Lines::kStdout;
    list.guard =
        shared::GuardSysAdmin(d.sessions, d.clock, &model::getUsersReq::opuser, &model::getUsersReq::opuser_uuid);
    router.Json<model::getUsersReq>(
        "getUsers", [d](const model::getUsersReq& req) { return GetUsers(d.main, d.log, req); }, std::move(list));

    http::JsonOptions<model::PostUserReq> change;
    change.lines = http::Lines::kStdout;
    // PostUser does no session check of its own and relies on this guard, which is given the two
    // request fields that name the operator and the session.
    change.guard =
        shared::GuardSysAdmin(d.sessions, d.clock, &model::PostUserReq::opuser, &model::PostUserReq::opuser_uuid);
    router.Json<model::PostUserReq>(
        "postUser",
        [d](const model::PostUserReq& req, const http::CallContext& ctx) {
            return PostUser(d.main.pool, d.log, d.clock, d.password_parameters, req, ctx.client);
        },
        std::move(change));
}

void RegisterVisitorAccountRoutes(http::Router& router, const Deps& d) {
    http::JsonOptions<model::PostUserReq> vesk;
    vesk.lines = http::Lines::kStdout;
    // The label is the name AddUserByVesk logs under, which differs from the route's name;
    // registerUser below uses one name for both and sets none.
    vesk.label = "addUserByVesk";
    router.Json<model::PostUserReq>(
        "veskAddUser",
        [d](const model::PostUserReq& req, const http::CallContext& ctx) {
            return AddUserByVesk(d.main.pool, d.log, req, ctx.client);
        },
        std::move(vesk));

    http::JsonOptions<model::PostUserReq> visitor;
    visitor.lines = http::Lines::kStdout;
    router.Json<model::PostUserReq>(
        "registerUser",
        [d](const model::PostUserReq& req, const http::CallContext& ctx) {
            return RegisterUser(d.main.pool, d.log, req, ctx.client);
        },
        std::move(visitor));
}

void RegisterUserAuthRoute(http::Router& router, const Deps& d) {
    http::JsonOptions<model::PostUserReq> auth;
    auth.lines = http::Lines::kStdout;
    // As with veskAddUser, the label matches the name in UserAuth's log lines and not the route.
    auth.label = "userAuth";
    router.Json<model::PostUserReq>(
        "veskUserAuth",
        [d](const model::PostUserReq& req, const http::CallContext& ctx) {
            return UserAuth(d.main.pool, d.log, d.clock, d.overdue_accounts, d.password_parameters, req, ctx.client);
        },
        std::move(auth));
}

}  // namespace vesk::users
