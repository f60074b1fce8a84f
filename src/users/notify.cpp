#include "users/notify.hpp"

#include <string>

#include "http/router.hpp"
#include "shared/services.hpp"
#include "users/accounts_sql.hpp"

namespace vesk::users {

namespace sql = accounts_sql;

core::http::Reply<model::getNotifyResp> GetNotify(core::Services& s, const model::getNotifyReq& req, bool english) {
    using Reply = core::http::Reply<model::getNotifyResp>;
    model::getNotifyResp resp;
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
            if (auto text = rows.TextOrNull(0)) resp.data += *text + "  ";
        }
    } catch (const core::db::Error& e) {
        s.log.Error(english ? "getNotify_en db query err:%s" : "getNotify db query err:%s", e.what());
        return Reply::NoEndLine({});  // an empty text
    }
    return Reply::Ok(std::move(resp));
}

void RegisterNotifyRoutes(core::http::Router& router, core::Services& s) {
    router.Json<model::getNotifyReq>("getNotify",
                                     [&s](const model::getNotifyReq& req) { return GetNotify(s, req, false); });
    router.Json<model::getNotifyReq>("getNotify_en",
                                     [&s](const model::getNotifyReq& req) { return GetNotify(s, req, true); });
}

}  // namespace vesk::users
