#pragma once
// The paged lists of the life-cycle registers (getLcm, getLcm_ex, getLcmDevice): one filter, one
// count and one page, each register with its own table, time column and row reader.
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "db/count.hpp"
#include "db/exclusion_page.hpp"
#include "db/read_rows.hpp"
#include "http/router.hpp"
#include "instruments/deps.hpp"
#include "instruments/lcm_sql.hpp"
#include "model/settings.hpp"

namespace vesk::instruments {

/// One register's list: its route name, table and columns, and the time column's bounds and order.
struct RegisterList {
    const char* route;
    const char* table;
    const char* columns;
    const char* time_after;
    const char* time_before;
    const char* time_order;
};

/// The page of one list: the filter of the request, the time column descending.
template <class Req>
db::ExclusionPage ListPage(const db::Dialect& dialect, const RegisterList& list, const Req& req) {
    db::ExclusionPage page(dialect, list.table, list.columns);
    // A bound that is no date-time throws here, inside the caller's count, as the database would refuse it.
    if (!req.beginTime.empty()) page.Where(list.time_after, {dialect.DateTimeParam(req.beginTime)});
    if (!req.endTime.empty()) page.Where(list.time_before, {dialect.DateTimeParam(req.endTime)});
    if (!req.sid.empty()) page.Where(lcm_sql::kSidLike, {"%" + req.sid + "%"});
    if (!req.iid.empty()) page.Where(lcm_sql::kIidLike, {"%" + req.iid + "%"});
    page.OrderBy(list.time_order, true).IdColumn("[ID]");
    return page;
}

/// The shared list rules; `read(rows, ps)` makes one record of a row in the acting user's display
/// settings (throws db::Error when it cannot).
template <class Resp, class Req, class Read>
http::Reply<Resp> ListRecords(const Deps& d, const RegisterList& list, const Req& req, const Read& read) {
    using Data =
        std::remove_cvref_t<std::invoke_result_t<const Read&, const db::Rows&, const model::page_setting_req&>>;
    using http::Reply;
    const std::string route = list.route;
    const model::page_setting_req ps = d.page_settings.Get(req.opuser);
    std::optional<db::ExclusionPage> page;
    std::int64_t total = 0;
    try {
        page.emplace(ListPage(d.main.dialect, list, req));
        total = page->Count(d.main.pool, d.log);
    } catch (const db::Error& e) {
        d.log.Error(route + " count Query Error", e.what());
        return Reply<Resp>::NoBodyNoEndLine();
    }
    std::vector<Data> data;
    try {
        const std::string statement = page->PageSql(req.index, req.count);
        d.console.RouteLine(statement);
        auto rows = d.main.pool.QueryAll(statement, page->PageParams());
        const auto read_row = [&read, &ps](const db::Rows& r) { return read(r, ps); };
        for (auto& record :
             db::ReadRows(rows, read_row, db::LogAndSkip(d.log, base::Log::Level::kError, route + " scan Error"))) {
            data.push_back(std::move(record));
        }
    } catch (const db::Error& e) {
        d.log.Error(route + " Query Error", e.what());
        return Reply<Resp>::NoBodyNoEndLine();
    }
    Resp resp;
    resp.total = total;
    if (!data.empty()) resp.data = std::move(data);
    return Reply<Resp>::Ok(std::move(resp));
}

}  // namespace vesk::instruments
