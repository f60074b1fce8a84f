// The per-battery totals as CSV files: every battery, or only those used more than 300 hours,
// with a Chinese or an English header. The rows are read before the file is created.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "base/csv.hpp"
#include "batteries/run_routes.hpp"
#include "batteries/runs_sql.hpp"
#include "http/router.hpp"
#include "model/battery_runs.hpp"
#include "shared/services.hpp"

namespace vesk::batteries {
namespace {

const std::vector<std::string> kHeaderZh = {"电池系列号", "电池序列号", "已使用时间"};
const std::vector<std::string> kHeaderEn = {"Battery Series No.", "Battery Serial No.", "Used Time(h)"};

/// Hours of use above which a battery is in the warning files (compared in 32 bits).
constexpr float kWarningHours = 300.0f;

struct ExportKind {
    const char* label;  ///< the route's name
    bool english;
    bool warnings_only;
};

model::get_nb_csv_resp ExportTotals(core::Services& s, const ExportKind& kind, const core::http::CallContext& ctx) {
    std::string csv = core::csv::Begin(kind.english ? kHeaderEn : kHeaderZh);
    std::vector<std::string> record(3);
    try {
        auto rows = s.main.QueryAll(sql::kExportTotals);
        while (rows.Next()) {
            float used = 0;
            try {
                record[0] = rows.Text(0);
                record[1] = rows.Text(1);
                used = rows.Real32(2);
            } catch (const core::db::Error& e) {
                s.log.Info("Query Error", e.what());
                continue;
            }
            if (kind.warnings_only && !(used > kWarningHours)) continue;
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(used));
            record[2] = buf;
            core::csv::AppendRecord(csv, record);
        }
    } catch (const std::exception& e) {
        s.log.Info(std::string(kind.label) + " Query Error", e.what());
    }

    model::get_nb_csv_resp resp;
    std::string error;
    if (auto name = core::csv::WriteExport(s.downloads, ctx.start, csv, error)) {
        resp.fileId = std::move(*name);
    } else {
        s.log.Error(error);
    }
    return resp;
}

}  // namespace

void RegisterBatteryCsvRoutes(core::http::Router& router, core::Services& s) {
    static constexpr ExportKind kKinds[] = {
        {"get_nb_csv", false, false},
        {"get_nb_csv_en", true, false},
        {"get_nb_warning_csv", false, true},
        {"get_nb_warning_csv_en", true, true},
    };
    for (const auto& kind : kKinds) {
        router.Json<model::get_nb_csv_req>(
            kind.label, [&s, &kind](const model::get_nb_csv_req&, const core::http::CallContext& ctx) {
                return ExportTotals(s, kind, ctx);
            });
    }
}

}  // namespace vesk::batteries
