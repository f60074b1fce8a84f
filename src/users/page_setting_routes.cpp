#include "users/page_setting_routes.hpp"

#include <mutex>

#include "db/db.hpp"
#include "http/router.hpp"
#include "model/common.hpp"
#include "shared/display.hpp"
#include "shared/session_guards.hpp"

namespace vesk::users {

namespace {

// Where a name has several rows, the later row replaces the earlier: they are read in ID order.
constexpr const char* kSelectAll = "SELECT [user],[data] FROM [page_setting] ORDER BY [ID]";
constexpr const char* kSelectData = "SELECT [data] FROM [page_setting] WHERE [user]=? ORDER BY [ID]";
constexpr const char* kSelectId = "SELECT [ID] FROM [page_setting] WHERE [user]=?";
constexpr const char* kUpdate = "UPDATE [page_setting] SET [data]=? WHERE [user]=?";
constexpr const char* kInsert = "INSERT INTO [page_setting]([user],[data]) VALUES(?,?)";

model::get_page_setting_resp DefaultSettingResp() {
    const auto d = shared::DefaultPageSetting();
    return model::get_page_setting_resp{d.r1, d.r2, d.r3, d.r4, d.r5};
}

model::get_page_setting_resp GetPageSetting(db::Pool& main, const model::get_page_setting_req& req) {
    auto resp = GetPageSettingData(main, req.opuser);
    if (resp.r5.empty()) resp.r5.push_back('1');
    return resp;
}

/// Saves run one at a time: the look-up, the write and the memory update of one save must not
/// interleave with another's, or a first save could insert twice and memory could keep a value
/// the table does not hold.
std::mutex save_mu;

model::CommonResp PageSetting(db::Pool& main, base::Log& log, shared::PageSettings& page_settings,
                              model::page_setting_req req) {
    std::lock_guard lock(save_mu);
    model::CommonResp resp;
    req.opuser_uuid.clear();
    const std::string doc = model::Encode(req);
    std::int64_t id = 0;
    try {
        auto rows = main.Query(kSelectId, {req.opuser});
        while (rows.Next()) id = rows.IntOrNull(0).value_or(0);
    } catch (const db::Error&) {
        // A failed look-up counts as no row: an insert is tried.
    }
    try {
        if (id > 0) {
            main.Exec(kUpdate, {doc, req.opuser});
        } else {
            main.Exec(kInsert, {req.opuser, doc});
        }
    } catch (const db::Error& e) {
        log.Info("page_setting exec Error", e.what());
        return resp;
    }
    const std::string user = req.opuser;
    page_settings.Set(user, std::move(req));
    resp.r = 0;
    return resp;
}

}  // namespace

void SyncPageSetting(db::Pool& main, shared::PageSettings& page_settings) {
    try {
        auto rows = main.Query(kSelectAll);
        while (rows.Next()) {
            const auto user = rows.TextOrNull(0);
            const auto data = rows.TextOrNull(1);
            if (!user || !data) continue;
            auto rec = model::Decode<model::page_setting_req>(*data);
            rec.opuser_uuid.clear();
            page_settings.Set(*user, std::move(rec));
        }
    } catch (const db::Error&) {
        // The process serves with the settings loaded so far.
    }
}

model::get_page_setting_resp GetPageSettingData(db::Pool& main, std::string_view user) {
    auto resp = DefaultSettingResp();
    try {
        auto rows = main.Query(kSelectData, {std::string(user)});
        while (rows.Next()) {
            if (const auto data = rows.TextOrNull(0)) model::DecodeInto(resp, *data);
        }
    } catch (const db::Error&) {
        // Errors give what was read so far over the defaults.
    }
    return resp;
}

void RegisterPageSettingRoutes(http::Router& router, const Deps& d) {
    http::JsonOptions<model::page_setting_req> save;
    save.guard = shared::GuardUserToken(d.sessions, d.clock, &model::page_setting_req::opuser,
                                        &model::page_setting_req::opuser_uuid);
    router.Json<model::page_setting_req>(
        "page_setting",
        [d](const model::page_setting_req& req) { return PageSetting(d.main.pool, d.log, d.page_settings, req); },
        std::move(save));
    router.Json<model::get_page_setting_req>(
        "get_page_setting", [d](const model::get_page_setting_req& req) { return GetPageSetting(d.main.pool, req); });
}

}  // namespace vesk::users
