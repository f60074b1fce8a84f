// The wells an instrument served: its maintenance results, newest first, with the working hours,
// the footage and the service personnel of each well (getLcmMss).
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/decimal.hpp"
#include "construction/cmr.hpp"
#include "db/exclusion_page.hpp"
#include "http/router.hpp"
#include "instruments/lcm_records.hpp"
#include "instruments/lcm_sql.hpp"
#include "instruments/routes.hpp"
#include "model/cmr.hpp"
#include "model/instruments_lcm.hpp"
#include "shared/well_register.hpp"

namespace vesk::instruments {
namespace {

namespace sql = lcm_sql;
using http::Reply;

/// A maintenance result of sql::kMssColumns, without its service personnel.
model::GetLcmMssRespData MssFromRow(const db::Rows& rows) {
    rows.Int(0);
    model::GetLcmMssRespData d;
    d.wellname = rows.Text(1);
    d.workTime = rows.Text(2);
    d.totalWorkTime = rows.Text(3);
    d.totalFootage = static_cast<float>(base::RoundHalfAway(base::ShortestF32Value(rows.Real32(4)), 2));
    return d;
}

Reply<model::GetLcmMssResp> GetLcmMss(const Deps& d, const model::GetLcmMssReq& req) {
    // Well name to operator; of two wells with one name the older (later in this order) wins.
    std::map<std::string, std::string> operators;
    for (const auto& w : shared::GetWellData(d.main.pool, d.log, true).wells)
        operators[w.wellNameSource] = w.welloperator;

    db::ExclusionPage page(d.main.dialect, sql::kMssTable, sql::kMssColumns);
    page.Where(sql::kMssAvailable);
    if (!req.sid.empty()) page.Where(sql::kMssSeries, {req.sid});
    if (!req.iid.empty()) page.Where(sql::kMssInstrument, {req.iid});
    page.OrderBy("[saveTime]", true).IdColumn("[ID]");

    std::int64_t total = 0;
    try {
        total = page.Count(d.main.pool, d.log);
    } catch (const db::Error& e) {
        d.log.Error("%s err:%v", page.CountSql(), e.what());
        return Reply<model::GetLcmMssResp>::NoEndLine({});
    }

    // The page holds `count` rows, or on the last page the rows that remain, none when it starts
    // at or beyond the end. The statement's own limit is `count`; the rows are cut to the size.
    std::int64_t size = req.count;
    const std::int64_t index = req.index;
    if (total < index * req.count) size = total - (index - 1) * req.count;
    size = std::max<std::int64_t>(size, 0);  // a negative count is refused by the page statement itself

    std::vector<model::GetLcmMssRespData> data;
    try {
        const std::string statement = page.PageSql(req.index, req.count);
        d.console.RouteLine(statement);
        auto rows = d.main.pool.QueryAll(statement, page.PageParams());
        // A hand loop: the cut to `size` counts the unreadable rows too.
        for (std::int64_t taken = 0; taken < size && rows.Next(); ++taken) {
            try {
                data.push_back(MssFromRow(rows));
            } catch (const db::Error&) {
                // An unreadable row is left out; the total still counts it.
            }
        }
    } catch (const db::Error& e) {
        d.log.Error("getLcmMss db query err:%s", e.what());
        return Reply<model::GetLcmMssResp>::NoEndLine({});
    }

    // Only now, with the page read and its connection free, the construction records.
    for (auto& well : data) {
        const model::Cmr cmr =
            construction::GetCmrData(d.main.pool, d.log, d.lookup, d.page_settings, req.opuser, well.wellname);
        if (auto servicer = LatestServicer(cmr.Drilling_data)) {
            well.sp = std::move(*servicer);
        } else if (const auto it = operators.find(well.wellname); it != operators.end()) {
            well.sp = it->second;
        }
    }
    model::GetLcmMssResp resp;
    resp.total = total;
    if (!data.empty()) resp.data = std::move(data);
    return Reply<model::GetLcmMssResp>::Ok(std::move(resp));
}

}  // namespace

void RegisterLcmMssRoutes(http::Router& router, const Deps& d) {
    http::JsonOptions<model::GetLcmMssReq> options;
    options.lines = http::Lines::kStdout;
    router.Json<model::GetLcmMssReq>(
        "getLcmMss", [d](const model::GetLcmMssReq& req) { return GetLcmMss(d, req); }, std::move(options));
}

}  // namespace vesk::instruments
