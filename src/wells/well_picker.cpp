// The well register reader and the well-name picker, which keeps the well-name table fresh.
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/read_rows.hpp"
#include "http/router.hpp"
#include "shared/display.hpp"
#include "wells/deps.hpp"
#include "wells/register_sql.hpp"
#include "wells/register_text.hpp"
#include "wells/well_register.hpp"

namespace vesk::wells {
namespace {

/// The well-name table is refreshed by a picker request when it was last refreshed longer ago.
constexpr std::chrono::seconds kRefreshInterval{30};
/// A register time that stands for "no time".
constexpr std::string_view kNoTime = "1900-01-01 00:00:00";

std::int64_t WholeSeconds(core::SysTime t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

/// The reader of kWellDataDesc and kWellDataAsc rows.
model::wellData ReadWell(const core::db::Rows& rows) {
    model::wellData w;
    w.wellNameSource = rows.Text(0);
    w.wellName = rows.Text(1);
    w.wellstate = rows.Text(2);
    w.welltime = rows.DateTime(3);
    w.wellip = rows.Text(4);
    w.welloperator = rows.Text(5);
    w.Cloud_account = rows.Text(6);
    w.service_type = rows.Int(7);
    if (w.welltime.size() >= 19) {
        w.welltime = core::NormalizeTime(w.welltime);
        if (w.welltime == kNoTime) w.welltime.clear();
    }
    return w;
}

/// getWellNames: the wells the acting user may pick; refreshes the well-name table when due.
model::List<model::GetWellNamesResp> WellNames(const Deps& d, const model::getSeriesWarningCsv_req& req) {
    const auto wells = GetWellData(d.main.pool, d.log, true).wells;

    auto& table = d.well_names;
    const auto now = d.clock.Now();
    const bool due =
        table.Size() == 0 || WholeSeconds(now) - WholeSeconds(table.LastUpdate()) > kRefreshInterval.count();

    const auto cloud = d.spe_user.CloudAccount(req.opuser);
    model::List<model::GetWellNamesResp> answer;
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& w : wells) {
        if (cloud && w.Cloud_account != *cloud) continue;
        if (!answer) answer.emplace();
        answer->push_back({w.wellNameSource, w.wellNameSource});
        if (due) entries.emplace_back(w.wellNameSource, w.wellName);
    }
    if (due) {
        table.SetLastUpdate(now);
        table.SetMany(entries);
    }
    return answer;
}

}  // namespace

WellDataResult GetWellData(core::db::Pool& main, core::Log& log, bool if_desc) {
    WellDataResult result;
    std::optional<core::db::Rows> rows;
    try {
        rows.emplace(main.Query(if_desc ? sql::kWellDataDesc : sql::kWellDataAsc));
    } catch (const core::db::Error& e) {
        log.Info("getWellData Query Error", e);
        result.error = e.what();
        return result;
    }
    try {
        const auto skip_logged = core::db::LogAndSkip(log, core::Log::Level::kInfo, "getWellData Query Error");
        for (model::wellData& w : core::db::ReadRows(*rows, ReadWell, skip_logged))
            result.wells.push_back(std::move(w));
    } catch (const core::db::Error& e) {
        // A fetch that fails ends the walk; the wells read so far stand.
        log.Info("getWellData Query Error", e);
    }
    return result;
}

void RegisterWellPickerRoutes(core::http::Router& router, const Deps& d) {
    router.Json<model::getSeriesWarningCsv_req>(
        "getWellNames", [d](const model::getSeriesWarningCsv_req& req) { return WellNames(d, req); },
        {core::http::Lines::kStdout, {}, {}});
}

}  // namespace vesk::wells
