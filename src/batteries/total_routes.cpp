// Per-battery totals (get_nb) with the share of life left, and the replacement advice of the
// batteries that ran in a well (get_well_nb). Both only read.
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "batteries/run_routes.hpp"
#include "batteries/runs.hpp"
#include "batteries/runs_sql.hpp"
#include "db/exclusion_page.hpp"
#include "http/router.hpp"
#include "model/battery_runs.hpp"
#include "shared/services.hpp"

namespace vesk::batteries {
namespace {

using core::http::Reply;

/// Hours of use above which a battery is due for replacement.
constexpr double kReplaceAfterHours = 600;
constexpr const char* kReplaceAdvice = "建议更换电池";

/// The share of hours left in percent, computed in 32 bits.
std::string RemainingShare(float remaining_t, float uset) {
    const float share = remaining_t / (remaining_t + uset) * 100.0f;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%0.2f", static_cast<double>(share));
    return buf;
}

Reply<model::get_nb_resp> Totals(core::Services& s, const model::get_nb_req& req) {
    using Resp = model::get_nb_resp;
    core::db::ExclusionPage page(s.dialect, sql::kTotalsTable, sql::kTotalColumns);
    // The request's text stands in the pattern as given: its wildcards keep their meaning.
    if (!req.series_id.empty()) page.Where(sql::kSeriesLike, {"%" + req.series_id + "%"});
    if (!req.num.empty()) page.Where(sql::kCodeLike, {"%" + req.num + "%"});
    page.OrderBy("[ID]", false).IdColumn("[ID]");

    const auto total = page.Count(s.main, s.log);
    if (total.error) {
        s.log.Error("get_nb count Query Error", *total.error);
        return Reply<Resp>::NoBodyNoEndLine();
    }
    Resp resp;
    resp.total = total.count;
    try {
        auto rows = page.Page(s.main, req.index, req.count);
        while (rows.Next()) {
            model::battery_info info;
            try {
                rows.Int(0);
                info.b_id = rows.Text(1);
                info.b_code = rows.Text(2);
                info.uset = rows.Real32(3);
                info.remaining_t = rows.Real32(4);
                info.b_life = rows.Text(5);
            } catch (const core::db::Error& e) {
                s.log.Error(e.what());
                continue;
            }
            if (info.b_life == "-0.00") {
                info.b_life = "0.00";
            } else if (!info.b_life.empty() && info.remaining_t > 0.0f) {
                info.remaining_t1 = RemainingShare(info.remaining_t, info.uset);
            }
            if (!resp.data) resp.data.emplace();
            resp.data->push_back(std::move(info));
        }
    } catch (const std::exception& e) {
        s.log.Error("get_nb Query Error", e.what());
        return Reply<Resp>::NoBodyNoEndLine();
    }
    return Reply<Resp>::Ok(std::move(resp));
}

Reply<model::get_nb_his_resp> ReplacementAdvice(core::Services& s, const model::get_nb_his_ex_req& req) {
    using Resp = model::get_nb_his_resp;
    core::db::Params params;
    const std::string codes =
        sql::kDistinctRunCodes + WhereClause(RunScope(s.spe_user, req.opuser, req.wellname, req.checked), params);
    // The codes with their totals in one statement; when the totals cannot be read, the codes
    // alone, each listed with 0 hours and no advice.
    std::optional<core::db::Rows> rows;
    bool with_totals = true;
    try {
        rows.emplace(s.main.QueryAll(sql::kCodesWithUseHead + codes + sql::kCodesWithUseTail, params));
    } catch (const std::exception&) {
        with_totals = false;
        try {
            rows.emplace(s.main.QueryAll(codes + sql::kByCode, params));
        } catch (const std::exception& e) {
            s.log.Error("get_well_nb Query Error", e.what());
            return Reply<Resp>::NoBodyNoEndLine();
        }
    }

    Resp resp;
    resp.data.emplace();
    while (rows->Next()) {
        std::string code;
        try {
            code = rows->Text(0);
        } catch (const core::db::Error& e) {
            s.log.Error(e.what());
            continue;
        }
        // A code's rows follow one another; each later one replaces the hours, an advice stays.
        if (resp.data->empty() || resp.data->back().b_code != code) {
            resp.data->emplace_back().b_code = std::move(code);
        }
        if (!with_totals) continue;
        double used = 0;
        try {
            used = rows->Real(1);
        } catch (const core::db::Error&) {
            continue;  // no totals row, or hours that cannot be read
        }
        auto& entry = resp.data->back();
        entry.uset = static_cast<float>(used);
        if (used > kReplaceAfterHours) entry.action = kReplaceAdvice;
    }
    return Reply<Resp>::Ok(std::move(resp));
}

}  // namespace

void RegisterBatteryTotalRoutes(core::http::Router& router, core::Services& s) {
    router.Json<model::get_nb_req>("get_nb", [&s](const auto& req) { return Totals(s, req); });
    router.Json<model::get_nb_his_ex_req>("get_well_nb", [&s](const auto& req) { return ReplacementAdvice(s, req); });
}

}  // namespace vesk::batteries
