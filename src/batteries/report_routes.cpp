// The battery usage PDF reports: get_nb_pdf, get_nb_pdf_en (a list of runs) and get_well_nb_pdf,
// get_well_nb_pdf_en (the same with the well's name in the report number).
#include <exception>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "batteries/deps.hpp"
#include "batteries/run_routes.hpp"
#include "batteries/runs.hpp"
#include "batteries/runs_sql.hpp"
#include "batteries/usage_report.hpp"
#include "db/read_rows.hpp"
#include "http/router.hpp"
#include "model/battery_runs.hpp"
#include "pdf/report_env.hpp"
#include "shared/well_register.hpp"

namespace vesk::batteries {
namespace {

/// Reads a row of sql::kReportRunColumns. Throws db::Error when a column is NULL or unreadable.
model::Well_battery_info ReportRunFromRow(db::Rows& rows) {
    // Columns are read by position, so this order must match the column order in
    // sql::kReportRunColumns; a column added or moved there needs the same change here.
    model::Well_battery_info run;
    run.wellname = rows.Text(0);
    run.sid = rows.Text(1);
    run.iid = rows.Text(2);
    run.b_code = rows.Text(3);
    run.bt = rows.Text(4);
    run.et = rows.Text(5);
    run.uset = rows.Real32(6);
    run.flag = static_cast<std::int32_t>(rows.Int(7));
    run.Cloud_account = rows.Text(8);
    return run;
}

}  // namespace

// Builds one query from the filters, then drops in memory the runs that a restricted account may
// not see. The well name takes precedence: the battery code filters only when no well name is
// given, and with both empty every live run is read.
std::vector<model::Well_battery_info> UsageReportRuns(const shared::SpeUsers& spe_user, db::Pool& main, base::Log& log,
                                                      const std::string& user, const std::string& wellname,
                                                      const std::string& bcode) {
    // A restricted account sees the runs of the wells that the register gives its account; where
    // a name is registered twice the older registration (read later) counts. The run's own
    // account column plays no part.
    const auto account = spe_user.CloudAccount(user);
    std::map<std::string, std::string> well_map;
    if (account) {
        for (auto& well : shared::GetWellData(main, log, true).wells) {
            well_map[well.wellNameSource] = std::move(well.Cloud_account);
        }
    }
    // kLiveRun opens the where clause, so each later filter can simply be appended with "and".
    std::string query =
        std::string("select ") + sql::kReportRunColumns + " from " + sql::kRunTable + " where " + kLiveRun;
    db::Params params;
    if (!wellname.empty()) {
        query += " and [wellname]=?";
        params.emplace_back(wellname);
    } else if (!bcode.empty()) {
        query += " and [b_code] like ?";
        // The code matches anywhere in the stored text: "B12" is bound as "%B12%" and also finds
        // "A7/B12".
        params.emplace_back("%" + bcode + "%");
    }
    // The ID settles the order of runs that start at the same time, so repeated reports list them
    // alike.
    query += " order by [bt] desc,[ID] desc";

    std::vector<model::Well_battery_info> runs;
    try {
        auto rows = main.QueryAll(query, params);
        for (auto& run : db::ReadRows(rows, ReportRunFromRow, db::LogAndSkip(log, base::Log::Level::kError, "%s"))) {
            if (account) {
                const auto it = well_map.find(run.wellname);
                // A well absent from the register counts as having an empty account, so a user
                // with a non-empty account does not see its runs.
                if ((it == well_map.end() ? std::string() : it->second) != *account) continue;
            }
            runs.push_back(std::move(run));
        }
    } catch (const std::exception& e) {
        // A failure ends here: the caller gets the runs gathered until then, and a report is still
        // made.
        log.Error("get_well_battery Query Error", e.what());
    }
    return runs;
}

namespace {

model::get_nbpdf_resp BatteryReport(const shared::SpeUsers& spe_user, db::Pool& main, base::Log& log,
                                    const shared::PageSettings& page_settings,
                                    const std::function<UsageReportEnv()>& report_env, const model::get_nbpdf_req& req,
                                    base::Lang lang, bool one_well) {
    UsageReportData data;
    data.runs = UsageReportRuns(spe_user, main, log, req.opuser, req.wellname, req.bcode);
    data.opuser = req.opuser;
    data.ps = page_settings.Get(req.opuser);
    // The request's well name filters the runs in both kinds of report, but is handed to the
    // report itself only for the one-well kind.
    if (one_well) data.wellname = req.wellname;
    return pdf::ReportAnswer<model::get_nbpdf_resp>(ExportUsageReport(report_env(), lang, data));
}

}  // namespace

void RegisterBatteryReportRoutes(http::Router& router, const Deps& d) {
    struct Kind {
        const char* name;
        base::Lang lang;
        bool one_well;
    };
    // Static storage is required: each handler keeps a reference to its element and runs after
    // this function has returned.
    static constexpr Kind kKinds[] = {
        {"get_nb_pdf", base::Lang::kZh, false},
        {"get_nb_pdf_en", base::Lang::kEn, false},
        {"get_well_nb_pdf", base::Lang::kZh, true},
        {"get_well_nb_pdf_en", base::Lang::kEn, true},
    };
    for (const Kind& kind : kKinds) {
        // The dependencies are captured by value, so the handler does not rely on the caller's
        // Deps object staying alive.
        router.Json<model::get_nbpdf_req>(kind.name, [d, &kind](const model::get_nbpdf_req& req) {
            return BatteryReport(d.spe_user, d.main.pool, d.log, d.page_settings, d.report_env, req, kind.lang,
                                 kind.one_well);
        });
    }
}

}  // namespace vesk::batteries
