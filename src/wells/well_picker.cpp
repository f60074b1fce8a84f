// The well-name picker, which keeps the well-name table fresh.
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/read_rows.hpp"
#include "http/router.hpp"
#include "model/well_register.hpp"
#include "shared/display.hpp"
#include "shared/well_register.hpp"
#include "wells/deps.hpp"
#include "wells/register_routes.hpp"
#include "wells/register_text.hpp"

namespace vesk::wells {
namespace {

/// The well-name table is refreshed by a picker request when it was last refreshed longer ago.
constexpr std::chrono::seconds kRefreshInterval{30};

std::int64_t WholeSeconds(base::SysTime t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

/// getWellNames: the wells the acting user may pick; refreshes the well-name table when due.
model::List<model::GetWellNamesResp> WellNames(const Deps& d, const model::getSeriesWarningCsv_req& req) {
    const auto wells = shared::GetWellData(d.main.pool, d.log, true).wells;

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

void RegisterWellPickerRoutes(http::Router& router, const Deps& d) {
    router.Json<model::getSeriesWarningCsv_req>(
        "getWellNames", [d](const model::getSeriesWarningCsv_req& req) { return WellNames(d, req); },
        {http::Lines::kStdout, {}, {}});
}

}  // namespace vesk::wells
