// Rated-life and battery-to-instrument records. The writers apply the writer rule; a refusal or a
// failed statement records no end line. A stored or removed rated life asks the collector for a
// roll-up through ch_battery_notify; the battery-to-instrument records send nothing.
#include "batteries/record_routes.hpp"

#include <exception>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "batteries/deps.hpp"
#include "batteries/records_sql.hpp"
#include "batteries/writer_rule.hpp"
#include "db/read_rows.hpp"
#include "http/router.hpp"
#include "model/battery_records.hpp"
#include "model/common.hpp"

namespace vesk::batteries {
namespace {

using http::Reply;
using model::CommonResp;

/// Serialises the replacing writes of each table, so that two simultaneous adds for one key
/// leave one row.
struct TableLocks {
    // One mutex for each table, so adding a rated life does not hold up adding a
    // battery-to-instrument record.
    std::mutex battery_life;
    std::mutex battery_base;
};

/// "%" text "%", the text's own wildcards kept.
std::string Contains(const std::string& text) { return "%" + text + "%"; }

/// A row of sql::kListRatedLives. Throws db::Error when a column is NULL or unreadable.
model::Battery_life RatedLifeFromRow(db::Rows& rows) {
    // Columns are read by position, so these indexes must follow the select list of
    // sql::kListRatedLives.
    model::Battery_life row;
    row.id = rows.Int(0);
    row.b_code = rows.Text(1);
    row.b_life = rows.Text(2);
    return row;
}

/// A row of sql::kListBatteryBase. Throws db::Error when a column is NULL or unreadable.
model::Battery_base BatteryBaseFromRow(db::Rows& rows) {
    // The battery's b_id comes before its b_code here, and the positions must follow the select
    // list of sql::kListBatteryBase.
    model::Battery_base row;
    row.id = rows.Int(0);
    row.b_id = rows.Text(1);
    row.b_code = rows.Text(2);
    row.sid = rows.Text(3);
    row.iid = rows.Text(4);
    return row;
}

/// A list answer: the rows of `base` whose columns contain the non-empty texts of `filters`, newest
/// first. A row that cannot be read is left out; `data` stays empty without rows; a failed
/// statement answers the empty record.
template <class Resp, class FromRow>
Resp ListRows(db::Pool& main, const char* base,
              std::initializer_list<std::pair<const char*, const std::string*>> filters, FromRow from_row) {
    Resp resp;
    std::string statement = base;
    db::Params params;
    for (const auto& [column, text] : filters) {
        if (text->empty()) continue;
        // An empty params means no condition has been written yet, so `base` must not bring a
        // where clause of its own. With sid "7" and b_code "LS" the statement gains " where [sid]
        // like ? and [b_code] like ?", bound to "%7%" and "%LS%".
        statement += params.empty() ? " where " : " and ";
        statement += column;
        statement += " like ?";
        // The text is bound as a parameter and only the column name is joined into the SQL.
        // Parameters are added in the same order as their question marks.
        params.emplace_back(Contains(*text));
    }
    statement += sql::kByIdDesc;
    try {
        auto rows = main.QueryAll(statement, params);
        for (auto& row : db::ReadRows(rows, from_row, db::kSkipQuietly)) {
            // The list is created by the first readable row, which keeps "no rows" distinct from
            // an empty list.
            if (!resp.data) resp.data.emplace();
            resp.data->push_back(std::move(row));
        }
    } catch (const std::exception&) {
        // A fresh record is returned rather than resp, so rows gathered before the failure are
        // dropped too.
        return {};
    }
    // Counts the rows delivered, so a row skipped as unreadable is not in the total.
    resp.total = resp.data ? static_cast<std::int64_t>(resp.data->size()) : 0;
    return resp;
}

// Shares its request type with GetBatteryBase but filters by b_code alone; the request's other
// fields have no effect here.
model::get_battery_life_resp GetBatteryLife(db::Pool& main, const model::get_battery_base_req& req) {
    return ListRows<model::get_battery_life_resp>(main, sql::kListRatedLives, {{"[b_code]", &req.b_code}},
                                                  RatedLifeFromRow);
}

// Replaces the rated life of one b_code: the writer rule is checked first, then a delete and an
// insert run in one transaction, and the collector is told last.
Reply<CommonResp> AddBatteryLife(db::Pool& main, base::Log& log, const shared::UserLevels& levels,
                                 shared::BoundedQueue<int>& rated_life_changes, TableLocks& locks,
                                 const model::add_battery_life_req& req) {
    // A non-zero result is the refusal code; it goes back in the answer before anything is written
    // or queued.
    if (const auto r = WriterRule(main, log, levels, req.opuser); r != 0) return Reply<CommonResp>::NoEndLine({r});
    try {
        // Declared before the transaction, so it is released after it: a second add cannot start
        // its delete until this one has finished. The mutex covers this process only.
        std::lock_guard lock(locks.battery_life);
        db::Transaction tx(main);
        // A b_code without an earlier rated life goes the same way, since the insert does not
        // depend on what was deleted. If either statement throws, Commit is not reached.
        tx.Exec(sql::kDeleteRatedLivesOf, {req.b_code});
        tx.Exec(sql::kInsertRatedLife, {req.b_code, req.b_life});
        tx.Commit();
    } catch (const std::exception& e) {
        log.Error("add_battery_life exec Error", e.what());
        return Reply<CommonResp>::NoBodyNoEndLine();
    }
    // Sent after the commit, so that the roll-up it triggers can read the new rated life. A failed
    // write returns earlier and sends nothing.
    rated_life_changes.Send(1);
    return Reply<CommonResp>::Ok({0});
}

// Removes one rated life by its id, under the same writer rule as the add. It takes no table lock,
// being a single statement with no delete and insert to hold together.
Reply<CommonResp> RemoveBatteryLife(db::Pool& main, base::Log& log, const shared::UserLevels& levels,
                                    shared::BoundedQueue<int>& rated_life_changes,
                                    const model::remove_battery_base_req& req) {
    if (const auto r = WriterRule(main, log, levels, req.opuser); r != 0) return Reply<CommonResp>::NoEndLine({r});
    try {
        // The outcome is not inspected beyond an exception, so an id that matches no row is still
        // answered with 0 and still asks for a roll-up.
        main.Exec(sql::kDeleteRatedLife, {req.id});
    } catch (const std::exception& e) {
        log.Error("remove_battery_life exec Error", e.what());
        return Reply<CommonResp>::NoBodyNoEndLine();
    }
    rated_life_changes.Send(1);
    return Reply<CommonResp>::Ok({0});
}

// Up to four filters are joined with "and", in the order listed; with all of them empty the whole
// table is listed.
model::get_battery_base_resp GetBatteryBase(db::Pool& main, const model::get_battery_base_req& req) {
    return ListRows<model::get_battery_base_resp>(
        main, sql::kListBatteryBase,
        {{"[sid]", &req.sid}, {"[iid]", &req.iid}, {"[b_id]", &req.b_id}, {"[b_code]", &req.b_code}},
        BatteryBaseFromRow);
}

// Works as AddBatteryLife does, but under its own mutex and without a message to the collector.
Reply<CommonResp> AddBatteryBase(db::Pool& main, base::Log& log, const shared::UserLevels& levels, TableLocks& locks,
                                 const model::add_battery_base_req& req) {
    if (const auto r = WriterRule(main, log, levels, req.opuser); r != 0) return Reply<CommonResp>::NoEndLine({r});
    try {
        std::lock_guard lock(locks.battery_base);
        db::Transaction tx(main);
        // The delete is given b_id and b_code together, whereas a rated life is replaced by b_code
        // alone.
        tx.Exec(sql::kDeleteBatteryBaseOf, {req.b_id, req.b_code});
        tx.Exec(sql::kInsertBatteryBase, {req.b_id, req.b_code, req.sid, req.iid});
        tx.Commit();
    } catch (const std::exception& e) {
        log.Error("add_battery_base exec Error", e.what());
        return Reply<CommonResp>::NoBodyNoEndLine();
    }
    return Reply<CommonResp>::Ok({0});
}

// Of the request, only opuser, for the writer rule, and id, for the delete, are used.
Reply<CommonResp> RemoveBatteryBase(db::Pool& main, base::Log& log, const shared::UserLevels& levels,
                                    const model::remove_battery_base_req& req) {
    if (const auto r = WriterRule(main, log, levels, req.opuser); r != 0) return Reply<CommonResp>::NoEndLine({r});
    try {
        main.Exec(sql::kDeleteBatteryBase, {req.id});
    } catch (const std::exception& e) {
        log.Error("remove_battery_base exec Error", e.what());
        return Reply<CommonResp>::NoBodyNoEndLine();
    }
    return Reply<CommonResp>::Ok({0});
}

/// The options of a write route whose log label is `label` (its handler bears another name).
template <class Req>
http::JsonOptions<Req> Labelled(const Deps& d, const char* label) {
    // Starts from the session options that the other write routes use unchanged and replaces only
    // the label.
    auto options = WriterSession<Req>(d.sessions, d.clock);
    options.label = label;
    return options;
}

}  // namespace

void RegisterBatteryRecordRoutes(http::Router& router, const Deps& d) {
    // Held by shared pointer because the handlers outlive this function, and a mutex cannot be
    // copied into them.
    auto locks = std::make_shared<TableLocks>();
    http::JsonOptions<model::get_battery_base_req> read_lives;
    read_lives.label = "get_battery_life";
    // Each handler copies Deps, but its reference members still point at the originals, which must
    // outlive the router.
    router.Json<model::get_battery_base_req>(
        "get_b_life", [d](const auto& req) { return GetBatteryLife(d.main.pool, req); }, std::move(read_lives));
    router.Json<model::add_battery_life_req>(
        "add_b_life",
        [d, locks](const auto& req) {
            return AddBatteryLife(d.main.pool, d.log, d.user_levels, d.rated_life_changes, *locks, req);
        },
        Labelled<model::add_battery_life_req>(d, "add_battery_life"));
    router.Json<model::remove_battery_base_req>(
        "remove_blife",
        [d](const auto& req) {
            return RemoveBatteryLife(d.main.pool, d.log, d.user_levels, d.rated_life_changes, req);
        },
        Labelled<model::remove_battery_base_req>(d, "remove_battery_life"));
    router.Json<model::get_battery_base_req>("get_battery_base",
                                             [d](const auto& req) { return GetBatteryBase(d.main.pool, req); });
    // The route's name serves as its label here, so the session options are passed as they come.
    router.Json<model::add_battery_base_req>(
        "add_battery_base",
        [d, locks](const auto& req) { return AddBatteryBase(d.main.pool, d.log, d.user_levels, *locks, req); },
        WriterSession<model::add_battery_base_req>(d.sessions, d.clock));
    router.Json<model::remove_battery_base_req>(
        "remove_battery_base",
        [d](const auto& req) { return RemoveBatteryBase(d.main.pool, d.log, d.user_levels, req); },
        WriterSession<model::remove_battery_base_req>(d.sessions, d.clock));
}

}  // namespace vesk::batteries
