/*
 * Answers a user's notifications as one joined text, from the Chinese or the English statement.
 * Both routes share GetNotify and differ only in its last argument, which picks the statement and
 * the log text.
 */
#include "users/notify.hpp"

#include <string>

#include "http/router.hpp"
#include "users/accounts_sql.hpp"

namespace vesk::users {

namespace sql = accounts_sql;

http::Reply<model::getNotifyResp> GetNotify(db::Pool& main, base::Log& log, const base::Settings& settings,
                                            const model::getNotifyReq& req, bool english) {
    using Reply = http::Reply<model::getNotifyResp>;
    model::getNotifyResp resp;
    const std::string& name = req.username;
    // An empty name has to be caught here; as a pattern it would become "%%".
    const bool everything = name.empty() || name == settings.notify_all_user1 || name == settings.notify_all_user2;
    std::string statement = english ? sql::kNotifyEn : sql::kNotify;
    db::Params params;
    if (!everything) {
        statement += sql::kNotifyFilter;
        const std::string pattern = "%" + name + "%";
        // The same pattern is bound twice, once for each name column: "ann" gives "%ann%" and
        // "%ann%".
        params = {pattern, pattern};
    }
    try {
        auto rows = main.Query(statement, params);
        while (rows.Next()) {
            // A null text adds nothing, not even the blanks: "a", null, "b" gives "a  b  ".
            if (auto text = rows.TextOrNull(0)) resp.data += *text + "  ";
        }
    } catch (const db::Error& e) {
        log.Error(english ? "getNotify_en db query err:%s" : "getNotify db query err:%s", e.what());
        // Texts gathered in resp before the failure are dropped.
        return Reply::NoEndLine({});  // an empty text
    }
    return Reply::Ok(std::move(resp));
}

void RegisterNotifyRoutes(http::Router& router, const Deps& d) {
    router.Json<model::getNotifyReq>("getNotify", [d](const model::getNotifyReq& req) {
        return GetNotify(d.main.pool, d.log, d.settings, req, false);
    });
    router.Json<model::getNotifyReq>("getNotify_en", [d](const model::getNotifyReq& req) {
        return GetNotify(d.main.pool, d.log, d.settings, req, true);
    });
}

}  // namespace vesk::users
