// The per-well advisories over the maintenance results: the firmware upgrade
// (get_well_ver_timeout) and the maintenance due (get_well_instrument_timeout).
#include <string>
#include <utility>
#include <vector>

#include "http/router.hpp"
#include "instruments/advice.hpp"
#include "instruments/routes.hpp"
#include "instruments/sql.hpp"
#include "model/instruments_mss.hpp"
#include "shared/services.hpp"

namespace vesk::instruments {
namespace {

using core::http::Reply;

enum class Advice { kUpgrade, kMaintenance };

std::string AdviceText(Advice advice, const model::GetMssRespData& d, bool english) {
    if (advice == Advice::kUpgrade) {
        if (!UpgradeAdvised(d.ver, d.lastVer)) return {};
        return english ? "Suggest upgrading to version " + d.lastVer : "建议升级到" + d.lastVer + "版本";
    }
    if (!MaintenanceDue(d.workTime)) return {};
    return english ? "Suggest maintenance" : "建议进行维保";
}

Reply<model::GetMssResp> Advise(core::Services& s, const char* route, Advice advice, const model::GetMssReq& req) {
    std::string statement = sql::kAdvisoryRows;
    core::db::Params params;
    const auto where = [&](const char* condition) {
        statement += " AND ";
        statement += condition;
    };
    if (!req.wellname.empty()) {
        where(sql::kAdvisoryWell);
        params.emplace_back(req.wellname);
    }
    if (!req.series.empty()) {
        where(sql::kAdvisorySeries);
        params.emplace_back("%" + req.series + "%");
    }
    if (!req.instrument_id.empty()) {
        where(sql::kAdvisoryInstrument);
        params.emplace_back("%" + req.instrument_id + "%");
    }
    if (req.checked) where(sql::kAdvisoryServiceType);
    if (const auto cloud = s.spe_user.CloudAccount(req.opuser)) {
        where(sql::kAdvisoryCloud);
        params.emplace_back(*cloud);
    }
    statement += sql::kAdvisoryOrder;

    std::vector<model::GetMssRespData> data;
    try {
        s.console.Println(statement);
        auto rows = s.main.Query(statement, params);
        while (rows.Next()) {
            model::GetMssRespData d;
            try {
                d.series = rows.Text(0);
                d.instrument_id = rows.Text(1);
                d.ver = rows.Text(2);
                d.lastVer = rows.Text(3);
                d.workTime = rows.Text(4);
            } catch (const core::db::Error&) {
                continue;  // a row with a NULL is left out, silently
            }
            d.warn_type = AdviceText(advice, d, req.if_en);
            data.push_back(std::move(d));
        }
    } catch (const core::db::Error& e) {
        s.log.Error(std::string(route) + " db query err:", e.what());
        return Reply<model::GetMssResp>::NoEndLine({});
    }
    model::GetMssResp resp;
    resp.data = std::move(data);  // [] when no row matched; total is always 0
    return Reply<model::GetMssResp>::Ok(std::move(resp));
}

}  // namespace

void RegisterAdvisoryRoutes(core::http::Router& router, core::Services& s) {
    core::http::JsonOptions<model::GetMssReq> options;
    options.lines = core::http::Lines::kStdout;
    router.Json<model::GetMssReq>(
        "get_well_ver_timeout",
        [&s](const model::GetMssReq& req) { return Advise(s, "get_well_ver_timeout", Advice::kUpgrade, req); },
        options);
    router.Json<model::GetMssReq>(
        "get_well_instrument_timeout",
        [&s](const model::GetMssReq& req) {
            return Advise(s, "get_well_instrument_timeout", Advice::kMaintenance, req);
        },
        options);
}

}  // namespace vesk::instruments
