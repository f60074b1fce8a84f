#include "shared/well_register.hpp"

#include <string_view>
#include <utility>

#include "base/log.hpp"
#include "db/read_rows.hpp"
#include "shared/display.hpp"
#include "shared/sql.hpp"

namespace vesk::shared {
namespace {

/// A register time that stands for "no time".
constexpr std::string_view kNoTime = "1900-01-01 00:00:00";

/// The reader of kWellDataDesc and kWellDataAsc rows.
model::wellData ReadWell(const db::Rows& rows) {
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
        w.welltime = NormalizeTime(w.welltime);
        if (w.welltime == kNoTime) w.welltime.clear();
    }
    return w;
}

}  // namespace

WellDataResult GetWellData(db::Pool& main, base::Log& log, bool if_desc) {
    WellDataResult result;
    std::optional<db::Rows> rows;
    try {
        rows.emplace(main.Query(if_desc ? sql::kWellDataDesc : sql::kWellDataAsc));
    } catch (const db::Error& e) {
        log.Info("getWellData Query Error", e);
        result.error = e.what();
        return result;
    }
    try {
        const auto skip_logged = db::LogAndSkip(log, base::Log::Level::kInfo, "getWellData Query Error");
        for (model::wellData& w : db::ReadRows(*rows, ReadWell, skip_logged)) result.wells.push_back(std::move(w));
    } catch (const db::Error& e) {
        // A fetch that fails ends the walk; the wells read so far stand.
        log.Info("getWellData Query Error", e);
    }
    return result;
}

}  // namespace vesk::shared
