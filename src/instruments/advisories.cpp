// The per-well advisories over the maintenance results: the firmware upgrade
// (get_well_ver_timeout) and the maintenance due (get_well_instrument_timeout).
#include <string>
#include <utility>
#include <vector>

#include "db/read_rows.hpp"
#include "http/router.hpp"
#include "instruments/advice.hpp"
#include "instruments/routes.hpp"
#include "instruments/sql.hpp"
#include "model/instruments_mss.hpp"

namespace vesk::instruments {
namespace {

using http::Reply;

enum class Advice { kUpgrade, kMaintenance };

/// A maintenance result of sql::kAdvisoryRows, without its advice.
model::GetMssRespData ResultFromRow(const db::Rows& rows) {
    model::GetMssRespData d;
    d.series = rows.Text(0);
    d.instrument_id = rows.Text(1);
    d.ver = rows.Text(2);
    d.lastVer = rows.Text(3);
    d.workTime = rows.Text(4);
    return d;
}

// Empty when the rule does not hold; the record is then still listed, with an empty `warn_type`.
// `english` chooses the language, never whether there is advice.
std::string AdviceText(Advice advice, const model::GetMssRespData& d, bool english) {
    if (advice == Advice::kUpgrade) {
        if (!UpgradeAdvised(d.ver, d.lastVer)) return {};
        return english ? "Suggest upgrading to version " + d.lastVer : "建议升级到" + d.lastVer + "版本";
    }
    if (!MaintenanceDue(d.workTime)) return {};
    return english ? "Suggest maintenance" : "建议进行维保";
}

// Builds one statement for both routes and judges each row afterwards through AdviceText, so the
// filters narrow the list while the rule itself removes no row. Each value joins `params` right
// after its condition, which keeps the two in the same order.
Reply<model::GetMssResp> Advise(const Deps& d, const char* route, Advice advice, const model::GetMssReq& req) {
    std::string statement = sql::kAdvisoryRows;
    db::Params params;
    // Each condition follows an AND, so the base statement must already have a WHERE clause, and
    // the ordering has to be appended last.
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
        // The series goes in between wildcards, "20" as "%20%", while the well name above is
        // passed as it stands.
        params.emplace_back("%" + req.series + "%");
    }
    if (!req.instrument_id.empty()) {
        where(sql::kAdvisoryInstrument);
        params.emplace_back("%" + req.instrument_id + "%");
    }
    if (req.checked) where(sql::kAdvisoryServiceType);
    // Adds a condition only for a user who has a cloud account; for the others the statement is
    // not limited by account.
    if (const auto cloud = d.spe_user.CloudAccount(req.opuser)) {
        where(sql::kAdvisoryCloud);
        params.emplace_back(*cloud);
    }
    statement += sql::kAdvisoryOrder;

    std::vector<model::GetMssRespData> data;
    try {
        d.console.RouteLine(statement);
        auto rows = d.main.pool.Query(statement, params);
        // A row with a NULL is left out, silently.
        for (auto& result : db::ReadRows(rows, ResultFromRow, db::kSkipQuietly)) {
            result.warn_type = AdviceText(advice, result, req.if_en);
            data.push_back(std::move(result));
        }
    } catch (const db::Error& e) {
        d.log.Error(std::string(route) + " db query err:", e.what());
        // Rows gathered before the failure are dropped: the answer is the default record, not
        // `data`.
        return Reply<model::GetMssResp>::NoEndLine({});
    }
    model::GetMssResp resp;
    resp.data = std::move(data);  // [] when no row matched; total is always 0
    return Reply<model::GetMssResp>::Ok(std::move(resp));
}

}  // namespace

void RegisterAdvisoryRoutes(http::Router& router, const Deps& d) {
    http::JsonOptions<model::GetMssReq> options;
    // Json takes its options by value, so this one object serves both registrations.
    options.lines = http::Lines::kStdout;
    router.Json<model::GetMssReq>(
        "get_well_ver_timeout",
        [d](const model::GetMssReq& req) { return Advise(d, "get_well_ver_timeout", Advice::kUpgrade, req); }, options);
    router.Json<model::GetMssReq>(
        "get_well_instrument_timeout",
        [d](const model::GetMssReq& req) {
            return Advise(d, "get_well_instrument_timeout", Advice::kMaintenance, req);
        },
        options);
}

}  // namespace vesk::instruments
