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

#include "batteries/records_sql.hpp"
#include "batteries/writer_rule.hpp"
#include "http/router.hpp"
#include "model/battery_records.hpp"
#include "model/common.hpp"
#include "shared/services.hpp"

namespace vesk::batteries {
namespace {

using core::http::Reply;
using model::CommonResp;

/// Serialises the replacing writes of each table, so that two simultaneous adds for one key
/// leave one row.
struct TableLocks {
    std::mutex battery_life;
    std::mutex battery_base;
};

/// "%" text "%", the text's own wildcards kept.
std::string Contains(const std::string& text) { return "%" + text + "%"; }

/// A list answer: the rows of `base` whose columns contain the non-empty texts of `filters`, newest
/// first. A row that cannot be read is left out; `data` stays empty without rows; a failed
/// statement answers the empty record.
template <class Resp, class ReadRow>
Resp ListRows(core::Services& s, const char* base,
              std::initializer_list<std::pair<const char*, const std::string*>> filters, ReadRow read_row) {
    Resp resp;
    std::string statement = base;
    core::db::Params params;
    for (const auto& [column, text] : filters) {
        if (text->empty()) continue;
        statement += params.empty() ? " where " : " and ";
        statement += column;
        statement += " like ?";
        params.emplace_back(Contains(*text));
    }
    statement += sql::kByIdDesc;
    try {
        auto rows = s.main.QueryAll(statement, params);
        while (rows.Next()) {
            typename decltype(resp.data)::value_type::value_type row;
            try {
                read_row(rows, row);
            } catch (const core::db::Error&) {
                continue;
            }
            if (!resp.data) resp.data.emplace();
            resp.data->push_back(std::move(row));
        }
    } catch (const std::exception&) {
        return {};
    }
    resp.total = resp.data ? static_cast<std::int64_t>(resp.data->size()) : 0;
    return resp;
}

model::get_battery_life_resp GetBatteryLife(core::Services& s, const model::get_battery_base_req& req) {
    return ListRows<model::get_battery_life_resp>(s, sql::kListRatedLives, {{"[b_code]", &req.b_code}},
                                                  [](core::db::Rows& rows, model::Battery_life& row) {
                                                      row.id = rows.Int(0);
                                                      row.b_code = rows.Text(1);
                                                      row.b_life = rows.Text(2);
                                                  });
}

Reply<CommonResp> AddBatteryLife(core::Services& s, TableLocks& locks, const model::add_battery_life_req& req) {
    if (const auto r = WriterRule(s, req.opuser, req.opuser_uuid); r != 0) return Reply<CommonResp>::NoEndLine({r});
    try {
        std::lock_guard lock(locks.battery_life);
        core::db::Transaction tx(s.main);
        tx.Exec(sql::kDeleteRatedLivesOf, {req.b_code});
        tx.Exec(sql::kInsertRatedLife, {req.b_code, req.b_life});
        tx.Commit();
    } catch (const std::exception& e) {
        s.log.Error("add_battery_life exec Error", e.what());
        return Reply<CommonResp>::NoBodyNoEndLine();
    }
    s.ch_battery_notify.Send(1);
    return Reply<CommonResp>::Ok({0});
}

Reply<CommonResp> RemoveBatteryLife(core::Services& s, const model::remove_battery_base_req& req) {
    if (const auto r = WriterRule(s, req.opuser, req.opuser_uuid); r != 0) return Reply<CommonResp>::NoEndLine({r});
    try {
        s.main.Exec(sql::kDeleteRatedLife, {req.id});
    } catch (const std::exception& e) {
        s.log.Error("remove_battery_life exec Error", e.what());
        return Reply<CommonResp>::NoBodyNoEndLine();
    }
    s.ch_battery_notify.Send(1);
    return Reply<CommonResp>::Ok({0});
}

model::get_battery_base_resp GetBatteryBase(core::Services& s, const model::get_battery_base_req& req) {
    return ListRows<model::get_battery_base_resp>(
        s, sql::kListBatteryBase,
        {{"[sid]", &req.sid}, {"[iid]", &req.iid}, {"[b_id]", &req.b_id}, {"[b_code]", &req.b_code}},
        [](core::db::Rows& rows, model::Battery_base& row) {
            row.id = rows.Int(0);
            row.b_id = rows.Text(1);
            row.b_code = rows.Text(2);
            row.sid = rows.Text(3);
            row.iid = rows.Text(4);
        });
}

Reply<CommonResp> AddBatteryBase(core::Services& s, TableLocks& locks, const model::add_battery_base_req& req) {
    if (const auto r = WriterRule(s, req.opuser, req.opuser_uuid); r != 0) return Reply<CommonResp>::NoEndLine({r});
    try {
        std::lock_guard lock(locks.battery_base);
        core::db::Transaction tx(s.main);
        tx.Exec(sql::kDeleteBatteryBaseOf, {req.b_id, req.b_code});
        tx.Exec(sql::kInsertBatteryBase, {req.b_id, req.b_code, req.sid, req.iid});
        tx.Commit();
    } catch (const std::exception& e) {
        s.log.Error("add_battery_base exec Error", e.what());
        return Reply<CommonResp>::NoBodyNoEndLine();
    }
    return Reply<CommonResp>::Ok({0});
}

Reply<CommonResp> RemoveBatteryBase(core::Services& s, const model::remove_battery_base_req& req) {
    if (const auto r = WriterRule(s, req.opuser, req.opuser_uuid); r != 0) return Reply<CommonResp>::NoEndLine({r});
    try {
        s.main.Exec(sql::kDeleteBatteryBase, {req.id});
    } catch (const std::exception& e) {
        s.log.Error("remove_battery_base exec Error", e.what());
        return Reply<CommonResp>::NoBodyNoEndLine();
    }
    return Reply<CommonResp>::Ok({0});
}

/// The log label of a route whose handler bears another name.
template <class Req>
core::http::JsonOptions<Req> Labelled(const char* label) {
    core::http::JsonOptions<Req> options;
    options.label = label;
    return options;
}

}  // namespace

void RegisterBatteryRecordRoutes(core::http::Router& router, core::Services& s) {
    auto locks = std::make_shared<TableLocks>();
    router.Json<model::get_battery_base_req>(
        "get_b_life", [&s](const auto& req) { return GetBatteryLife(s, req); },
        Labelled<model::get_battery_base_req>("get_battery_life"));
    router.Json<model::add_battery_life_req>(
        "add_b_life", [&s, locks](const auto& req) { return AddBatteryLife(s, *locks, req); },
        Labelled<model::add_battery_life_req>("add_battery_life"));
    router.Json<model::remove_battery_base_req>(
        "remove_blife", [&s](const auto& req) { return RemoveBatteryLife(s, req); },
        Labelled<model::remove_battery_base_req>("remove_battery_life"));
    router.Json<model::get_battery_base_req>("get_battery_base",
                                             [&s](const auto& req) { return GetBatteryBase(s, req); });
    router.Json<model::add_battery_base_req>("add_battery_base",
                                             [&s, locks](const auto& req) { return AddBatteryBase(s, *locks, req); });
    router.Json<model::remove_battery_base_req>("remove_battery_base",
                                                [&s](const auto& req) { return RemoveBatteryBase(s, req); });
}

}  // namespace vesk::batteries
