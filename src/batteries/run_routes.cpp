// Battery runs: users add, change and remove runs (each change asks the collector, through
// ch_battery_info, for a full pass, which the changes waiting for it share) and list them. A collector run
// that users removed or changed leaves a mark (op_flag 2) of its well, code and start, which the
// collector respects and every reader leaves out. A refusal or a failed statement records no end
// line.
#include "batteries/run_routes.hpp"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "base/decimal.hpp"
#include "batteries/deps.hpp"
#include "batteries/runs.hpp"
#include "batteries/runs_sql.hpp"
#include "batteries/writer_rule.hpp"
#include "db/exclusion_page.hpp"
#include "db/read_rows.hpp"
#include "http/router.hpp"
#include "model/battery_runs.hpp"
#include "model/common.hpp"
#include "shared/display.hpp"
#include "shared/sessions.hpp"
#include "shared/well_register.hpp"

namespace vesk::batteries {
namespace {

using http::Reply;
using model::CommonResp;

/// Dates as stored with every "/" written as "-".
std::string Dashed(std::string text) {
    std::replace(text.begin(), text.end(), '/', '-');
    return text;
}

/// The rule of a run change once the session passed: 1 when the begin is greater than the end
/// (compared byte by byte as received), 0 when the change may go ahead.
std::int32_t CheckChange(const std::string& bt, const std::string& et) { return bt > et ? 1 : 0; }

/// A run that a change or a removal found.
struct FoundRun {
    std::int64_t kind = 1;  ///< its op_flag as the statements compare it: 0 the collector's row, else a user's
};

/// Runs `change` on the run `id` in a transaction, and again in a new one whenever another writer
/// took the run over between the read and the change (`change` answers false). The run as found,
/// or nothing when there is none (a mark counts as none) and nothing was changed.
template <class Change>
std::optional<FoundRun> ChangeRun(db::Pool& main, std::int64_t id, Change&& change) {
    for (;;) {
        db::Transaction tx(main);
        auto rows = tx.QueryAll(sql::kRunToChange, {id});
        if (!rows.Next()) return std::nullopt;
        FoundRun run{rows.Int(0)};
        if (change(tx, run)) {
            tx.Commit();
            return run;
        }
    }
}

Reply<CommonResp> AddRun(db::Pool& main, base::Log& log, shared::PendingPass& run_changes,
                         const model::add_nb_his_req& req) {
    if (const auto r = CheckChange(req.bt, req.et); r != 0) return Reply<CommonResp>::NoEndLine({r});
    try {
        main.Exec(sql::kInsertUserRun, {req.wellname, req.sid, req.iid, req.b_code, Dashed(req.bt), Dashed(req.et),
                                        base::ShortestF32Value(req.uset)});
    } catch (const std::exception& e) {
        log.Error("add_nb_his exec Error", e.what());
        return Reply<CommonResp>::NoBodyNoEndLine();
    }
    run_changes.Send();
    return Reply<CommonResp>::Ok({0});
}

/// A collector run that a user changes leaves its mark beside the row that becomes the user's; a
/// user run is just changed.
Reply<CommonResp> UpdateRun(db::Pool& main, base::Log& log, shared::PendingPass& run_changes,
                            const model::update_nb_his_req& req) {
    if (const auto r = CheckChange(req.bt, req.et); r != 0) return Reply<CommonResp>::NoEndLine({r});
    std::optional<FoundRun> changed;
    try {
        changed = ChangeRun(main, req.id, [&](db::Transaction& tx, const FoundRun& run) {
            if (run.kind == 0 && tx.Exec(sql::kMarkChangedRun, {req.id}) == 0) return false;
            const auto rows =
                tx.Exec(sql::kUpdateUserRun, {req.wellname, req.sid, req.iid, req.b_code, Dashed(req.bt),
                                              Dashed(req.et), base::ShortestF32Value(req.uset), req.id, run.kind});
            return rows > 0;
        });
    } catch (const std::exception& e) {
        log.Error("update_nb_his exec Error", e.what());
        return Reply<CommonResp>::NoBodyNoEndLine();
    }
    if (changed) run_changes.Send();
    return Reply<CommonResp>::Ok({0});
}

/// A removed collector run stays as its mark; a removed user run is gone.
Reply<CommonResp> RemoveRun(db::Pool& main, base::Log& log, shared::PendingPass& run_changes,
                            const model::remove_nb_his_req& req) {
    std::optional<FoundRun> removed;
    try {
        removed = ChangeRun(main, req.id, [&](db::Transaction& tx, const FoundRun& run) {
            return tx.Exec(run.kind == 0 ? sql::kMarkRunRemoved : sql::kDeleteUserRun, {req.id, run.kind}) > 0;
        });
    } catch (const std::exception& e) {
        log.Error("remove_nb_his exec Error", e.what());
        return Reply<CommonResp>::NoBodyNoEndLine();
    }
    if (removed) run_changes.Send();
    return Reply<CommonResp>::Ok({0});
}

/// A stored run as the lists show it, its dates in the user's date form.
model::battery_his_info Listed(const shared::LookupTables& lookup, StoredRun run, const model::page_setting_req& ps) {
    model::battery_his_info info;
    info.id = run.id;
    info.wellname = std::move(run.wellname);
    info.sid = std::move(run.sid);
    info.iid = std::move(run.iid);
    info.b_code = std::move(run.b_code);
    info.uset = run.use_t;
    info.bt = shared::DoDateTimeByPs(lookup, run.bt, ps);
    info.et = shared::DoDateTimeByPs(lookup, run.et, ps);
    info.flag = run.op_flag;
    return info;
}

Reply<model::get_nb_his_resp> RunsOfBattery(const shared::SpeUsers& spe_user, db::Pool& main, base::Log& log,
                                            const shared::PageSettings& page_settings,
                                            const shared::LookupTables& lookup, const model::get_nb_his_req& req) {
    using Resp = model::get_nb_his_resp;
    // A restricted account sees the runs of the wells that the register gives its account; where
    // a name is registered twice the older registration (read later) counts.
    const auto account = spe_user.CloudAccount(req.opuser);
    std::map<std::string, std::string> well_map;
    if (account) {
        for (auto& well : shared::GetWellData(main, log, true).wells) {
            well_map[well.wellNameSource] = std::move(well.Cloud_account);
        }
    }
    const auto ps = page_settings.Get(req.opuser);
    if (req.b_code.empty()) {
        log.Error("get_nb_his param is null");
        return Reply<Resp>::NoBodyNoEndLine();
    }
    Resp resp;
    try {
        auto rows = main.QueryAll(std::string("select ") + kRunColumns + sql::kRunsOfCodeTail, {req.b_code});
        for (auto& run : db::ReadRows(rows, RunFromRow, db::LogAndSkip(log, base::Log::Level::kError, "%s"))) {
            if (account) {
                const auto it = well_map.find(run.wellname);
                if ((it == well_map.end() ? std::string() : it->second) != *account) continue;
            }
            if (!resp.data) resp.data.emplace();
            resp.data->push_back(Listed(lookup, std::move(run), ps));
        }
    } catch (const std::exception& e) {
        log.Error("get_nb_his Query Error", e.what());
        return Reply<Resp>::NoBodyNoEndLine();
    }
    return Reply<Resp>::Ok(std::move(resp));
}

Reply<model::get_nb_his_resp> RunsPage(const shared::SpeUsers& spe_user, const db::Db& main, base::Log& log,
                                       const shared::PageSettings& page_settings, const shared::LookupTables& lookup,
                                       const model::get_nb_his_ex_req& req) {
    using Resp = model::get_nb_his_resp;
    const auto ps = page_settings.Get(req.opuser);
    db::ExclusionPage page(main.dialect, sql::kRunTable, kRunColumns);
    for (auto& [condition, values] : RunScope(spe_user, req.opuser, req.wellname, req.checked)) {
        page.Where(std::move(condition), std::move(values));
    }
    page.OrderBy("[bt]", true).IdColumn("[ID]");

    Resp resp;
    try {
        resp.total = page.Count(main.pool, log);
    } catch (const db::Error& e) {
        log.Error("get_nb_his_ex count Query Error", e.what());
        return Reply<Resp>::NoBodyNoEndLine();
    }
    try {
        auto rows = page.Page(main.pool, req.index, req.count);
        for (auto& run : db::ReadRows(rows, RunFromRow, db::LogAndSkip(log, base::Log::Level::kError, "%s"))) {
            if (!resp.data) resp.data.emplace();
            resp.data->push_back(Listed(lookup, std::move(run), ps));
        }
    } catch (const std::exception& e) {
        log.Error("get_nb_his_ex Query Error", e.what());
        return Reply<Resp>::NoBodyNoEndLine();
    }
    return Reply<Resp>::Ok(std::move(resp));
}

}  // namespace

void RegisterBatteryRunRoutes(http::Router& router, const Deps& d) {
    router.Json<model::add_nb_his_req>(
        "add_nb_his", [d](const auto& req) { return AddRun(d.main.pool, d.log, d.run_changes, req); },
        WriterSession<model::add_nb_his_req>(d.sessions, d.clock));
    router.Json<model::update_nb_his_req>(
        "update_nb_his", [d](const auto& req) { return UpdateRun(d.main.pool, d.log, d.run_changes, req); },
        WriterSession<model::update_nb_his_req>(d.sessions, d.clock));
    router.Json<model::remove_nb_his_req>(
        "remove_nb_his", [d](const auto& req) { return RemoveRun(d.main.pool, d.log, d.run_changes, req); },
        WriterSession<model::remove_nb_his_req>(d.sessions, d.clock));
    router.Json<model::get_nb_his_req>("get_nb_his", [d](const auto& req) {
        return RunsOfBattery(d.spe_user, d.main.pool, d.log, d.page_settings, d.lookup, req);
    });
    router.Json<model::get_nb_his_ex_req>("get_nb_his_ex", [d](const auto& req) {
        return RunsPage(d.spe_user, d.main, d.log, d.page_settings, d.lookup, req);
    });
    // Reads nothing, records nothing: status 200 with an empty body.
    router.Add("/veskora/get_nb_his_en", [](const http::Request&, http::Response&) {});
}

}  // namespace vesk::batteries
