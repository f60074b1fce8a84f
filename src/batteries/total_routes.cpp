// Per-battery totals (get_nb) with the share of life left, and the replacement advice of the
// batteries that ran in a well (get_well_nb). Both only read.
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "batteries/deps.hpp"
#include "batteries/run_routes.hpp"
#include "batteries/runs.hpp"
#include "batteries/runs_sql.hpp"
#include "db/exclusion_page.hpp"
#include "db/read_rows.hpp"
#include "http/router.hpp"
#include "model/battery_runs.hpp"

namespace vesk::batteries {
namespace {

using http::Reply;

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

/// Reads a row of sql::kTotalColumns. Throws db::Error when a column is NULL or unreadable.
model::battery_info TotalFromRow(db::Rows& rows) {
    model::battery_info info;
    rows.Int(0);
    info.b_id = rows.Text(1);
    info.b_code = rows.Text(2);
    info.uset = rows.Real32(3);
    info.remaining_t = rows.Real32(4);
    info.b_life = rows.Text(5);
    return info;
}

Reply<model::get_nb_resp> Totals(const db::Db& db, base::Log& log, const model::get_nb_req& req) {
    using Resp = model::get_nb_resp;
    db::ExclusionPage page(db.dialect, sql::kTotalsTable, sql::kTotalColumns);
    // The request's text stands in the pattern as given: its wildcards keep their meaning.
    if (!req.series_id.empty()) page.Where(sql::kSeriesLike, {"%" + req.series_id + "%"});
    if (!req.num.empty()) page.Where(sql::kCodeLike, {"%" + req.num + "%"});
    page.OrderBy("[ID]", false).IdColumn("[ID]");

    Resp resp;
    try {
        resp.total = page.Count(db.pool, log);
    } catch (const db::Error& e) {
        log.Error("get_nb count Query Error", e.what());
        return Reply<Resp>::NoBodyNoEndLine();
    }
    try {
        auto rows = page.Page(db.pool, req.index, req.count);
        for (auto& info : db::ReadRows(rows, TotalFromRow, db::LogAndSkip(log, base::Log::Level::kError, "%s"))) {
            if (info.b_life == "-0.00") {
                info.b_life = "0.00";
            } else if (!info.b_life.empty() && info.remaining_t > 0.0f) {
                info.remaining_t1 = RemainingShare(info.remaining_t, info.uset);
            }
            if (!resp.data) resp.data.emplace();
            resp.data->push_back(std::move(info));
        }
    } catch (const std::exception& e) {
        log.Error("get_nb Query Error", e.what());
        return Reply<Resp>::NoBodyNoEndLine();
    }
    return Reply<Resp>::Ok(std::move(resp));
}

/// A code of the replacement advice with its hours, when the statement gives them and they read.
struct CodeUse {
    std::string code;
    std::optional<double> used;
};

Reply<model::get_nb_his_resp> ReplacementAdvice(const shared::SpeUsers& spe_user, db::Pool& main, base::Log& log,
                                                const model::get_nb_his_ex_req& req) {
    using Resp = model::get_nb_his_resp;
    db::Params params;
    const std::string codes =
        sql::kDistinctRunCodes + WhereClause(RunScope(spe_user, req.opuser, req.wellname, req.checked), params);
    // The codes with their totals in one statement; when the totals cannot be read, the codes
    // alone, each listed with 0 hours and no advice.
    std::optional<db::Rows> rows;
    bool with_totals = true;
    try {
        rows.emplace(main.QueryAll(sql::kCodesWithUseHead + codes + sql::kCodesWithUseTail, params));
    } catch (const std::exception&) {
        with_totals = false;
        try {
            rows.emplace(main.QueryAll(codes + sql::kByCode, params));
        } catch (const std::exception& e) {
            log.Error("get_well_nb Query Error", e.what());
            return Reply<Resp>::NoBodyNoEndLine();
        }
    }
    // A code that cannot be read leaves its row out; hours that cannot be read (no totals row)
    // leave the hours alone.
    const auto code_use = [with_totals](db::Rows& r) {
        CodeUse row{r.Text(0), std::nullopt};
        if (!with_totals) return row;
        try {
            row.used = r.Real(1);
        } catch (const db::Error&) {
        }
        return row;
    };

    Resp resp;
    resp.data.emplace();
    for (auto& row : db::ReadRows(*rows, code_use, db::LogAndSkip(log, base::Log::Level::kError, "%s"))) {
        // A code's rows follow one another; each later one replaces the hours, an advice stays.
        if (resp.data->empty() || resp.data->back().b_code != row.code) {
            resp.data->emplace_back().b_code = std::move(row.code);
        }
        if (!row.used) continue;
        auto& entry = resp.data->back();
        entry.uset = static_cast<float>(*row.used);
        if (*row.used > kReplaceAfterHours) entry.action = kReplaceAdvice;
    }
    return Reply<Resp>::Ok(std::move(resp));
}

}  // namespace

void RegisterBatteryTotalRoutes(http::Router& router, const Deps& d) {
    router.Json<model::get_nb_req>("get_nb", [d](const auto& req) { return Totals(d.main, d.log, req); });
    router.Json<model::get_nb_his_ex_req>(
        "get_well_nb", [d](const auto& req) { return ReplacementAdvice(d.spe_user, d.main.pool, d.log, req); });
}

}  // namespace vesk::batteries
