// The per-battery totals as CSV files: every battery, or only those used more than 300 hours,
// with a Chinese or an English header. The rows are read before the file is created.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "base/csv.hpp"
#include "batteries/deps.hpp"
#include "batteries/run_routes.hpp"
#include "batteries/runs_sql.hpp"
#include "db/read_rows.hpp"
#include "http/router.hpp"
#include "model/battery_runs.hpp"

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

/// A row of sql::kExportTotals: a battery's series and serial numbers and its hours of use.
struct ExportedTotal {
    std::string series;
    std::string serial;
    float used = 0;
};

/// Reads a row of sql::kExportTotals. Throws db::Error when a column is NULL or unreadable.
ExportedTotal ExportedTotalFromRow(db::Rows& rows) { return {rows.Text(0), rows.Text(1), rows.Real32(2)}; }

model::get_nb_csv_resp ExportTotals(db::Pool& main, base::Log& log, const base::DownloadFolder& downloads,
                                    const ExportKind& kind, const http::CallContext& ctx) {
    std::string csv = base::csv::Begin(kind.english ? kHeaderEn : kHeaderZh);
    std::vector<std::string> record(3);
    try {
        auto rows = main.QueryAll(sql::kExportTotals);
        const auto log_row = db::LogAndSkip(log, base::Log::Level::kInfo, "Query Error");
        for (auto& total : db::ReadRows(rows, ExportedTotalFromRow, log_row)) {
            if (kind.warnings_only && !(total.used > kWarningHours)) continue;
            record[0] = std::move(total.series);
            record[1] = std::move(total.serial);
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(total.used));
            record[2] = buf;
            base::csv::AppendRecord(csv, record);
        }
    } catch (const std::exception& e) {
        log.Info(std::string(kind.label) + " Query Error", e.what());
    }

    return base::csv::FileAnswer<model::get_nb_csv_resp>(
        log, [&] { return base::csv::WriteExport(downloads, ctx.start, csv); });
}

}  // namespace

void RegisterBatteryCsvRoutes(http::Router& router, const Deps& d) {
    static constexpr ExportKind kKinds[] = {
        {"get_nb_csv", false, false},
        {"get_nb_csv_en", true, false},
        {"get_nb_warning_csv", false, true},
        {"get_nb_warning_csv_en", true, true},
    };
    for (const auto& kind : kKinds) {
        router.Json<model::get_nb_csv_req>(kind.label,
                                           [d, &kind](const model::get_nb_csv_req&, const http::CallContext& ctx) {
                                               return ExportTotals(d.main.pool, d.log, d.downloads, kind, ctx);
                                           });
    }
}

}  // namespace vesk::batteries
