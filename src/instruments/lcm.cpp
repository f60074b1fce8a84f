// The repair and note registers of the life-cycle view: add, update and delete of one record
// (postLcm, postLcm_ex) and the paged lists with the 12-hour edit flag (getLcm, getLcm_ex).
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/clock.hpp"
#include "db/count.hpp"
#include "db/exclusion_page.hpp"
#include "db/read_rows.hpp"
#include "http/router.hpp"
#include "instruments/lcm_records.hpp"
#include "instruments/lcm_sql.hpp"
#include "instruments/numbers.hpp"
#include "instruments/routes.hpp"
#include "model/common.hpp"
#include "model/instruments_lcm.hpp"
#include "shared/display.hpp"
#include "shared/services.hpp"
#include "shared/sessions.hpp"

namespace vesk::instruments {
namespace {

namespace sql = lcm_sql;
using core::http::Reply;
using model::CommonResp;

constexpr std::int32_t kAdd = 1;
constexpr std::int32_t kUpdate = 2;
constexpr std::int32_t kDelete = 3;

/// One register's route name and write statements.
struct WriteStatements {
    const char* route;
    const char* check;
    const char* insert;
    const char* update;
    const char* remove;
};

constexpr WriteStatements kRepairWrites{"postLcm", sql::kRepairCheck, sql::kRepairInsert, sql::kRepairUpdate,
                                        sql::kRepairDelete};
constexpr WriteStatements kNoteWrites{"postLcm_ex", sql::kNoteCheck, sql::kNoteInsert, sql::kNoteUpdate,
                                      sql::kNoteDelete};

/// The shared write rules of both registers. `values` gives the columns an add or update sets, in
/// the order of the insert, for the record time given (as the dialect writes date-time columns);
/// it may throw core::db::Error (a number the column cannot hold), which fails the write as the
/// database would.
template <class Req>
Reply<CommonResp> PostRecord(core::Services& s, const WriteStatements& w, const Req& req,
                             const std::function<core::db::Params(const std::string& time)>& values) {
    if (!core::CheckUserTokenOnline(s, req.opuser, req.opuser_uuid)) return Reply<CommonResp>::NoEndLine({});
    CommonResp resp;
    const std::int64_t id = WholeOrZero(req.id);
    if ((req.oper_type == kUpdate || req.oper_type == kDelete) && id == 0) {
        s.log.Info("update lcm req id ==0");
        return Reply<CommonResp>::Ok(resp);
    }
    if ((req.oper_type == kAdd || req.oper_type == kUpdate) && req.series.empty() && req.instrument_id.empty()) {
        s.log.Info("add or update lcm req Series InstrumentID is null");
        return Reply<CommonResp>::Ok(resp);
    }
    if (req.oper_type == kUpdate) {
        // An update names the record's present pair; it cannot move a record to another instrument.
        s.console.RouteLine(w.check);
        const auto count = core::db::GetRecordCount(s.main, w.check, {req.series, req.instrument_id, id}, s.log);
        if (count.error) {
            s.log.Error("%s err:%v", w.check, *count.error);
            return Reply<CommonResp>::Ok(resp);
        }
        if (count.count == 0) {
            resp.r = 1;
            return Reply<CommonResp>::Ok(resp);
        }
    }
    try {
        const std::string time = s.dialect.DateTimeParam(core::FormatLocalDateTime(s.clock.Now()));
        const char* statement = nullptr;
        core::db::Params params;
        if (req.oper_type == kAdd) {
            statement = w.insert;
            params = values(time);
        } else if (req.oper_type == kUpdate) {
            statement = w.update;
            params = values(time);
            params.emplace_back(id);
        } else if (req.oper_type == kDelete) {
            statement = w.remove;
            params = {id};
        } else {
            return Reply<CommonResp>::Ok(resp);
        }
        s.console.RouteLine(statement);
        s.main.Exec(statement, params);
    } catch (const std::exception& e) {
        s.log.Info(std::string(w.route) + " Exec Error:", e.what());
        return Reply<CommonResp>::Ok(resp);
    }
    resp.r = 0;
    return Reply<CommonResp>::Ok(resp);
}

Reply<CommonResp> PostLcm(core::Services& s, const model::postLcmReq& req) {
    return PostRecord(s, kRepairWrites, req, [&req](const std::string& time) {
        return core::db::Params{req.series,
                                req.instrument_id,
                                std::int64_t{SqlInt(WholeOrZero(req.repair_cnt))},
                                std::int64_t{SqlInt(WholeOrZero(req.repair_level))},
                                req.note,
                                time,
                                req.applicanter};
    });
}

Reply<CommonResp> PostLcmEx(core::Services& s, const model::postLcmReq_ex& req) {
    return PostRecord(s, kNoteWrites, req, [&req](const std::string& time) {
        return core::db::Params{req.series, req.instrument_id, req.note, time, req.op_user};
    });
}

/// The page of one list: its table and columns, the filter of the request, `time` descending.
core::db::ExclusionPage ListPage(const core::db::Dialect& dialect, const char* table, const char* columns,
                                 const model::getLcmReq& req) {
    core::db::ExclusionPage page(dialect, table, columns);
    // A bound that is no date-time throws here, inside the caller's count, as the database would refuse it.
    if (!req.beginTime.empty()) page.Where(sql::kTimeAfter, {dialect.DateTimeParam(req.beginTime)});
    if (!req.endTime.empty()) page.Where(sql::kTimeBefore, {dialect.DateTimeParam(req.endTime)});
    if (!req.sid.empty()) page.Where(sql::kSidLike, {"%" + req.sid + "%"});
    if (!req.iid.empty()) page.Where(sql::kIidLike, {"%" + req.iid + "%"});
    page.OrderBy("[time]", true).IdColumn("[ID]");
    return page;
}

/// The shared list rules; `read` makes one record of a row (throws core::db::Error when it cannot).
template <class Resp, class Data>
Reply<Resp> ListRecords(core::Services& s, const char* route, const char* table, const char* columns,
                        const model::getLcmReq& req,
                        const std::function<Data(const core::db::Rows&, const model::page_setting_req&)>& read) {
    const model::page_setting_req ps = s.page_settings.Get(req.opuser);
    std::optional<core::db::ExclusionPage> page;
    core::db::RecordCount total;
    try {
        page.emplace(ListPage(s.dialect, table, columns, req));
        total = page->Count(s.main, s.log);
    } catch (const core::db::Error& e) {
        total.error = e.what();
    }
    if (total.error) {
        s.log.Error(std::string(route) + " count Query Error", *total.error);
        return Reply<Resp>::NoBodyNoEndLine();
    }
    std::vector<Data> data;
    try {
        const std::string statement = page->PageSql(req.index, req.count);
        s.console.RouteLine(statement);
        auto rows = s.main.QueryAll(statement, page->PageParams());
        const auto read_row = [&read, &ps](const core::db::Rows& r) { return read(r, ps); };
        for (auto& d : core::db::ReadRows(rows, read_row, [&s, route](const core::db::Error& e) {
                 s.log.Error(std::string(route) + " scan Error", e.what());
             })) {
            data.push_back(std::move(d));
        }
    } catch (const core::db::Error& e) {
        s.log.Error(std::string(route) + " Query Error", e.what());
        return Reply<Resp>::NoBodyNoEndLine();
    }
    Resp resp;
    resp.total = total.count;
    if (!data.empty()) resp.data = std::move(data);
    return Reply<Resp>::Ok(std::move(resp));
}

Reply<model::GetLcmResp> GetLcm(core::Services& s, const model::getLcmReq& req) {
    const core::SysTime now = s.clock.Now();
    return ListRecords<model::GetLcmResp, model::GetLcmRespData>(
        s, "getLcm", sql::kRepairTable, sql::kRepairColumns, req,
        [&s, now](const core::db::Rows& rows, const model::page_setting_req& ps) {
            return ReadRepairRecord(rows, s.lookup, ps, now);
        });
}

Reply<model::GetLcmResp_ex> GetLcmEx(core::Services& s, const model::getLcmReq& req) {
    const core::SysTime now = s.clock.Now();
    return ListRecords<model::GetLcmResp_ex, model::GetLcmRespData_ex>(
        s, "getLcm_ex", sql::kNoteTable, sql::kNoteColumns, req,
        [&s, now](const core::db::Rows& rows, const model::page_setting_req& ps) {
            model::GetLcmRespData_ex d;
            d.id = std::to_string(rows.Int(0));
            d.series = rows.Text(1);
            d.instrument_id = rows.Text(2);
            d.note = rows.Text(3);
            const std::string stored = rows.DateTime(4);
            d.op_user = rows.Text(5);
            const ShownTime shown = ShowRecordTime(s.lookup, stored, ps, now);
            d.time = shown.time;
            d.if_show_op = shown.if_show_op;
            return d;
        });
}

template <class Req>
core::http::JsonOptions<Req> OnStdout() {
    core::http::JsonOptions<Req> options;
    options.lines = core::http::Lines::kStdout;
    return options;
}

}  // namespace

void RegisterLcmRoutes(core::http::Router& router, core::Services& s) {
    router.Json<model::postLcmReq>(
        "postLcm", [&s](const model::postLcmReq& req) { return PostLcm(s, req); }, OnStdout<model::postLcmReq>());
    router.Json<model::postLcmReq_ex>(
        "postLcm_ex", [&s](const model::postLcmReq_ex& req) { return PostLcmEx(s, req); },
        OnStdout<model::postLcmReq_ex>());
    router.Json<model::getLcmReq>(
        "getLcm", [&s](const model::getLcmReq& req) { return GetLcm(s, req); }, OnStdout<model::getLcmReq>());
    router.Json<model::getLcmReq>(
        "getLcm_ex", [&s](const model::getLcmReq& req) { return GetLcmEx(s, req); }, OnStdout<model::getLcmReq>());
}

}  // namespace vesk::instruments
