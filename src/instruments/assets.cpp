// The equipment asset register: a well's list (get_dev_manage) and its writers (add_dev_manage,
// update_dev_manage, remove_dev_manage), each writer for the holder of a live session.
#include "instruments/assets.hpp"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "db/read_rows.hpp"
#include "http/router.hpp"
#include "instruments/routes.hpp"
#include "instruments/sql.hpp"
#include "model/common.hpp"
#include "shared/display.hpp"
#include "shared/sessions.hpp"

namespace vesk::instruments {
namespace {

/// A record of sql::kAssetList as stored: dates unconverted, no well name.
model::Dev_manage AssetFromRow(const db::Rows& rows) {
    model::Dev_manage d;
    d.id = rows.Int(0);
    d.sid = rows.Text(1);
    d.iid = rows.Text(2);
    d.ver = rows.Text(3);
    d.p_date = rows.Text(4);
    d.cal_date = rows.Text(5);
    d.total_wt = rows.Text(6);
    d.cur_wt = rows.Text(7);
    d.repair_cnt = rows.Text(8);
    d.region = rows.Text(9);
    d.location = rows.Text(10);
    d.responsible = rows.Text(11);
    d.flag = rows.Text(12) == "1";
    return d;
}

}  // namespace

std::vector<model::Dev_manage> GetDevManageInfo(const Deps& d, const std::string& user, const std::string& wellname) {
    const model::page_setting_req ps = d.page_settings.Get(user);
    std::vector<model::Dev_manage> list;
    // One record per instrument, keyed by the pair: a joined text would let A1/20007 hide A12/0007.
    std::set<std::pair<std::string, std::string>> seen;
    try {
        auto rows = d.main.pool.Query(sql::kAssetList, {wellname});
        for (auto& asset :
             db::ReadRows(rows, AssetFromRow,
                          db::LogAndSkip(d.log, base::Log::Level::kError, "get_dev_manage_info scan upload err:%s"))) {
            asset.p_date = shared::DoDateTimeByPs(d.lookup, asset.p_date, ps);
            asset.cal_date = shared::DoDateTimeByPs(d.lookup, asset.cal_date, ps);
            asset.wellname = wellname;
            if (!seen.emplace(asset.sid, asset.iid).second) continue;
            list.push_back(std::move(asset));
        }
    } catch (const db::Error&) {
        // A failed query lists nothing, silently; the rows read so far are kept.
    }
    return list;
}

namespace {

using http::Reply;
using model::CommonResp;

/// The values a change sets, in the order of the statement's columns [6803] to [6813].
db::Params AssetValues(const model::Dev_manage& d) {
    return {d.sid,    d.iid,        d.ver,    d.p_date,   d.cal_date,   d.total_wt,
            d.cur_wt, d.repair_cnt, d.region, d.location, d.responsible};
}

/// The change statement with its values and the ID, as standard output shows it.
std::string StatementLine(const char* statement, const db::Params& params) {
    std::string line = statement;
    for (const auto& p : params) {
        line += ' ';
        if (const auto* text = std::get_if<std::string>(&p)) {
            line += *text;
        } else if (const auto* n = std::get_if<std::int64_t>(&p)) {
            line += std::to_string(*n);
        }
    }
    return line;
}

/// The shared path of the three writers once the session passed: one statement, {"r":0}; a
/// failed statement answers no body and records no end line.
Reply<CommonResp> WriteAsset(db::Pool& main, base::Console& console, base::Log& log, const char* route,
                             const char* statement, const db::Params& params, bool print) {
    try {
        if (print) console.RouteLine(StatementLine(statement, params));
        main.Exec(statement, params);
    } catch (const db::Error& e) {
        log.Error(std::string(route) + " exec Error", e.what());
        return Reply<CommonResp>::NoBodyNoEndLine();
    }
    return Reply<CommonResp>::Ok({0});
}

Reply<CommonResp> AddDevManage(const Deps& d, const model::add_dev_manage_req& req) {
    db::Params params = AssetValues(req.data);
    params.insert(params.begin(), req.data.wellname);
    return WriteAsset(d.main.pool, d.console, d.log, "add_dev_manage", sql::kAssetInsert, params, false);
}

Reply<CommonResp> UpdateDevManage(const Deps& d, const model::add_dev_manage_req& req) {
    db::Params params = AssetValues(req.data);
    params.emplace_back(req.data.id);
    return WriteAsset(d.main.pool, d.console, d.log, "update_dev_manage", sql::kAssetUpdate, params, true);
}

Reply<CommonResp> RemoveDevManage(const Deps& d, const model::add_dev_manage_req& req) {
    return WriteAsset(d.main.pool, d.console, d.log, "remove_dev_manage", sql::kAssetDelete, {req.data.id}, false);
}

}  // namespace

void RegisterAssetRoutes(http::Router& router, const Deps& d) {
    router.Json<model::get_dev_manage_req>("get_dev_manage", [d](const model::get_dev_manage_req& req) {
        return model::get_dev_manage_resp{GetDevManageInfo(d, req.opuser, req.wellname)};
    });
    const auto writer = [&d] { return WriterOptions<model::add_dev_manage_req>(d, http::Lines::kLog); };
    router.Json<model::add_dev_manage_req>(
        "add_dev_manage", [d](const model::add_dev_manage_req& req) { return AddDevManage(d, req); }, writer());
    router.Json<model::add_dev_manage_req>(
        "update_dev_manage", [d](const model::add_dev_manage_req& req) { return UpdateDevManage(d, req); }, writer());
    router.Json<model::add_dev_manage_req>(
        "remove_dev_manage", [d](const model::add_dev_manage_req& req) { return RemoveDevManage(d, req); }, writer());
}

}  // namespace vesk::instruments
