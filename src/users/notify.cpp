#include "users/notify.hpp"

#include <string>

#include "http/router.hpp"
#include "shared/services.hpp"
#include "users/accounts_sql.hpp"

namespace vesk::users {

namespace sql = accounts_sql;

Reply<model::getNotifyResp> GetNotify(core::Services& s, const model::getNotifyReq& req, bool english) {
    Reply<model::getNotifyResp> reply;
    const std::string& name = req.username;
    const bool everything = name.empty() || name == s.settings.notify_all_user1 || name == s.settings.notify_all_user2;
    std::string statement = english ? sql::kNotifyEn : sql::kNotify;
    core::db::Params params;
    if (!everything) {
        statement += sql::kNotifyFilter;
        const std::string pattern = "%" + name + "%";
        params = {pattern, pattern};
    }
    try {
        auto rows = s.main.Query(statement, params);
        while (rows.Next()) {
            if (auto text = rows.TextOrNull(0)) reply.resp.data += *text + "  ";
        }
    } catch (const core::db::Error& e) {
        s.log.Error(english ? "getNotify_en db query err:%s" : "getNotify db query err:%s", e.what());
        reply.resp.data.clear();
        reply.end_line = false;
    }
    return reply;
}

void RegisterNotifyRoutes(core::http::Router& router, core::Services& s) {
    AddReplyRoute<model::getNotifyReq>(
        router, s, "getNotify", "getNotify", core::http::Lines::kLog,
        [&s](const model::getNotifyReq& req, core::SysTime) { return GetNotify(s, req, false); });
    AddReplyRoute<model::getNotifyReq>(
        router, s, "getNotify_en", "getNotify_en", core::http::Lines::kLog,
        [&s](const model::getNotifyReq& req, core::SysTime) { return GetNotify(s, req, true); });
}

}  // namespace vesk::users
