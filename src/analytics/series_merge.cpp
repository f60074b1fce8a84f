// getMsSetting, postMsSetting, getFrSetting, postFrSetting and the readers the views share.
#include "analytics/series_merge.hpp"

#include <string_view>

#include "analytics/common.hpp"
#include "analytics/routes.hpp"
#include "analytics/sql.hpp"
#include "db/read_rows.hpp"

namespace vesk::analytics {
namespace {

/// One kind of settings: its statements and the labels of its routes and log lines.
struct SettingsKind {
    // Refers to a constant of sql.hpp that lives as long as the program, so the reference stays
    // valid.
    const sql::SettingsSql& sql;
    const char* reader;  ///< the reader's name in its log lines
    const char* post;    ///< the post route's label, also in its log line
};

// Both kinds run through the same functions below and differ only in their table and their labels.
const SettingsKind kMs{sql::kMsSettings, "getMsSettingByUser", "postMsSetting"};
const SettingsKind kFr{sql::kFrSettings, "getFrSettingByUser", "UpdateFrSetting"};

/// Reads a row of a SettingsSql::of_user statement. Throws db::Error when a column is NULL
/// or unreadable, or the ID does not fit 32 bits.
model::msSetting SettingFromRow(const db::Rows& rows) {
    model::msSetting setting;
    setting.id = ReadInt32(rows, 0);
    setting.series_num = rows.Text(1);
    setting.series_num_new = rows.Text(2);
    return setting;
}

// Throws no db::Error to its callers: an unreadable row costs only that row, a failed query the
// whole list. The order by ID from the statement is kept, and GetMsSeriesMapNewSeries depends on
// it.
std::vector<model::msSetting> ReadSettings(db::Pool& main, base::Log& log, const SettingsKind& kind,
                                           const std::string& user) {
    std::vector<model::msSetting> out;
    const std::string reader = kind.reader;
    try {
        auto rows = main.Query(kind.sql.of_user, {user});
        const auto log_row = db::LogAndSkip(log, base::Log::Level::kError, reader + " scan err:");
        for (auto& setting : db::ReadRows(rows, SettingFromRow, log_row)) out.push_back(std::move(setting));
    } catch (const db::Error& e) {
        log.Error(reader + " query err:", e.what());
        // Drops rows read before the failure, since a partial list would merge the views by only
        // some of the user's settings.
        out.clear();
    }
    return out;
}

model::getMsSettingResp GetSettings(db::Pool& main, base::Log& log, const SettingsKind& kind, const std::string& user) {
    model::getMsSettingResp resp;
    auto settings = ReadSettings(main, log, kind, user);
    // Without settings `data` stays as constructed, so a user with no settings and a failed query
    // give the same response.
    if (!settings.empty()) resp.data = std::move(settings);
    return resp;
}

// Runs one statement chosen by oper_type: 1 inserts, 2 updates, 3 deletes. The values in `params`
// must stand in the order of the statement's question marks, which differs between the three.
model::postMsSettingResp PostSetting(db::Pool& main, base::Log& log, const SettingsKind& kind,
                                     const model::postMsSettingReq& req) {
    model::postMsSettingResp resp;
    const char* statement = nullptr;
    db::Params params;
    switch (req.oper_type) {
        case 1:
            statement = kind.sql.insert;
            params = {req.op_user, req.series_num, req.series_num_new};
            break;
        case 2:
            statement = kind.sql.update;
            // The new values come first, then the ID and user of the WHERE clause. As both must
            // match, an ID stored under another user changes nothing.
            params = {req.series_num, req.series_num_new, std::int64_t{req.id}, req.op_user};
            break;
        case 3:
            statement = kind.sql.remove;
            params = {std::int64_t{req.id}, req.op_user};
            break;
        default:
            // An unknown oper_type runs no statement, yet gives the same `r` as one that
            // succeeded.
            resp.r = 0;
            return resp;
    }
    try {
        main.Exec(statement, params);
        // Reached only when Exec did not throw; after a db::Error `r` keeps the value the model
        // gives it.
        resp.r = 0;
    } catch (const db::Error& e) {
        log.Error(std::string(kind.post) + " err:", e.what());
    }
    return resp;
}

}  // namespace

std::vector<model::msSetting> GetMsSettingByUser(db::Pool& main, base::Log& log, const std::string& user) {
    return ReadSettings(main, log, kMs, user);
}

std::vector<model::msSetting> GetFrSettingByUser(db::Pool& main, base::Log& log, const std::string& user) {
    return ReadSettings(main, log, kFr, user);
}

// For example, the old list "A1,A2" with the new number N gives A1 -> N and A2 -> N. The list
// "A1," gives A1 -> N and also maps the empty string to N.
SeriesMap GetMsSeriesMapNewSeries(const std::vector<model::msSetting>& settings) {
    SeriesMap map;
    for (const auto& setting : settings) {
        std::string_view rest = setting.series_num;
        while (true) {
            const auto comma = rest.find(',');
            // Without a further comma, substr takes all that is left, so the last piece needs no
            // case of its own, but the break must come after this line. insert_or_assign, unlike
            // insert, lets the later setting win.
            map.insert_or_assign(std::string(rest.substr(0, comma)), setting.series_num_new);
            if (comma == std::string_view::npos) break;
            // A found comma lies inside `rest`, so comma + 1 is at most its size, as remove_prefix
            // requires.
            rest.remove_prefix(comma + 1);
        }
    }
    return map;
}

// The labels of the fault-rate routes differ from their paths: getFrSetting goes by "GetFrSetting"
// and postFrSetting by "UpdateFrSetting".
void RegisterSeriesMergeRoutes(http::Router& router, const Deps& d) {
    using http::JsonOptions;
    using http::Lines;
    router.Json<model::getMsSettingReq>(
        "getMsSetting",
        [d](const model::getMsSettingReq& req) { return GetSettings(d.main.pool, d.log, kMs, req.op_user); },
        JsonOptions<model::getMsSettingReq>{Lines::kStdout, "getMsSetting", {}});
    router.Json<model::postMsSettingReq>(
        "postMsSetting", [d](const model::postMsSettingReq& req) { return PostSetting(d.main.pool, d.log, kMs, req); },
        JsonOptions<model::postMsSettingReq>{Lines::kStdout, "postMsSetting", {}});
    router.Json<model::getMhSettingReq>(
        "getFrSetting",
        [d](const model::getMhSettingReq& req) { return GetSettings(d.main.pool, d.log, kFr, req.op_user); },
        JsonOptions<model::getMhSettingReq>{Lines::kStdout, "GetFrSetting", {}});
    router.Json<model::postMsSettingReq>(
        "postFrSetting", [d](const model::postMsSettingReq& req) { return PostSetting(d.main.pool, d.log, kFr, req); },
        JsonOptions<model::postMsSettingReq>{Lines::kStdout, "UpdateFrSetting", {}});
}

}  // namespace vesk::analytics
