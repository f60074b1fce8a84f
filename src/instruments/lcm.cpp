// The repair and note registers of the life-cycle view: add, update and delete of one record
// (postLcm, postLcm_ex) and the paged lists with the 12-hour edit flag (getLcm, getLcm_ex).
#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include "base/clock.hpp"
#include "db/count.hpp"
#include "http/router.hpp"
#include "instruments/lcm_list.hpp"
#include "instruments/lcm_records.hpp"
#include "instruments/lcm_sql.hpp"
#include "instruments/numbers.hpp"
#include "instruments/oper_type.hpp"
#include "instruments/routes.hpp"
#include "model/common.hpp"
#include "model/instruments_lcm.hpp"
#include "shared/display.hpp"
#include "shared/sessions.hpp"

namespace vesk::instruments {
namespace {

namespace sql = lcm_sql;
using http::Reply;
using model::CommonResp;

/// One register's route name and write statements.
struct WriteStatements {
    // Used only to name the route in the log when the write throws.
    const char* route;
    // A count bound with series, instrument id and record id, run for updates only.
    const char* check;
    const char* insert;
    // Binds the insert's values in the same order, then the record id.
    const char* update;
    const char* remove;
};

// The members are filled by position and share one type, so swapped statements would still
// compile.
constexpr WriteStatements kRepairWrites{"postLcm", sql::kRepairCheck, sql::kRepairInsert, sql::kRepairUpdate,
                                        sql::kRepairDelete};
constexpr WriteStatements kNoteWrites{"postLcm_ex", sql::kNoteCheck, sql::kNoteInsert, sql::kNoteUpdate,
                                      sql::kNoteDelete};

/// The shared write rules of both registers. `values` gives the columns an add or update sets, in
/// the order of the insert, for the record time given (as the dialect writes date-time columns);
/// it may throw db::Error (a number the column cannot hold), which fails the write as the
/// database would.
template <class Req>
Reply<CommonResp> PostRecord(const Deps& d, const WriteStatements& w, const Req& req,
                             const std::function<db::Params(const std::string& time)>& values) {
    // Each early return below that sets no r answers with this object as constructed; 1 is set
    // when an update matches no record, 0 after a completed write.
    CommonResp resp;
    const std::int64_t id = WholeOrZero(req.id);
    // An id of 0 counts as missing, so an update or delete stops here before reaching the
    // database. An add ignores the id.
    if ((req.oper_type == kUpdate || req.oper_type == kDelete) && id == 0) {
        d.log.Info("update lcm req id ==0");
        return Reply<CommonResp>::Ok(resp);
    }
    // Only a pair with both parts empty is turned away: a series with no instrument id passes. A
    // delete needs neither, since it goes by id.
    if ((req.oper_type == kAdd || req.oper_type == kUpdate) && req.series.empty() && req.instrument_id.empty()) {
        d.log.Info("add or update lcm req Series InstrumentID is null");
        return Reply<CommonResp>::Ok(resp);
    }
    if (req.oper_type == kUpdate) {
        // An update names the record's present pair; it cannot move a record to another instrument.
        d.console.RouteLine(w.check);
        std::int64_t count = 0;
        try {
            count = db::GetRecordCount(d.main.pool, w.check, {req.series, req.instrument_id, id}, d.log);
        } catch (const db::Error& e) {
            // A failed count ends the request before the write, because the pair could not be
            // confirmed.
            d.log.Error("%s err:%v", w.check, e.what());
            return Reply<CommonResp>::Ok(resp);
        }
        if (count == 0) {
            resp.r = 1;
            return Reply<CommonResp>::Ok(resp);
        }
    }
    // Building the values belongs inside the try as well: they may throw for a number the column
    // cannot hold, and that must end like a failed statement, logged and with nothing written.
    try {
        const std::string time = d.main.dialect.DateTimeValue(base::FormatLocalDateTime(d.clock.Now()));
        const char* statement = nullptr;
        db::Params params;
        if (req.oper_type == kAdd) {
            statement = w.insert;
            params = values(time);
        } else if (req.oper_type == kUpdate) {
            statement = w.update;
            params = values(time);
            // The id goes last because the update's condition follows its SET list. A repair
            // update therefore binds seven values and the id as the eighth, a note update five and
            // the id as the sixth.
            params.emplace_back(id);
        } else if (req.oper_type == kDelete) {
            statement = w.remove;
            params = {id};
        } else {
            // Any other operation type leaves before Exec, so statement is never null when it is
            // run.
            return Reply<CommonResp>::Ok(resp);
        }
        d.console.RouteLine(statement);
        d.main.pool.Exec(statement, params);
    } catch (const std::exception& e) {
        d.log.Info(std::string(w.route) + " Exec Error:", e.what());
        return Reply<CommonResp>::Ok(resp);
    }
    // Reached only when Exec did not throw. The number of rows changed is not looked at, so
    // deleting an id that no longer exists also answers 0.
    resp.r = 0;
    return Reply<CommonResp>::Ok(resp);
}

Reply<CommonResp> PostLcm(const Deps& d, const model::postLcmReq& req) {
    // Capturing req by reference is enough, since PostRecord calls the function before it returns.
    return PostRecord(d, kRepairWrites, req, [&req](const std::string& time) {
        // The order must match the columns of both the repair insert and the repair update. The
        // two counts arrive as request values, are reduced to whole numbers and passed through
        // SqlInt, then widened to the 64-bit integer the parameters take.
        return db::Params{req.series,
                          req.instrument_id,
                          std::int64_t{SqlInt(WholeOrZero(req.repair_cnt))},
                          std::int64_t{SqlInt(WholeOrZero(req.repair_level))},
                          req.note,
                          time,
                          req.applicanter};
    });
}

Reply<CommonResp> PostLcmEx(const Deps& d, const model::postLcmReq_ex& req) {
    // Notes carry no numeric columns, so these five values go in as they are, with the time
    // fourth.
    return PostRecord(d, kNoteWrites, req, [&req](const std::string& time) {
        return db::Params{req.series, req.instrument_id, req.note, time, req.op_user};
    });
}

/// The two lists, both by their record time.
constexpr RegisterList kRepairList{"getLcm",        sql::kRepairTable, sql::kRepairColumns,
                                   sql::kTimeAfter, sql::kTimeBefore,  "[time]"};
// Differs from the repair list only in route, table and columns; both share the time conditions
// and the [time] column.
constexpr RegisterList kNoteList{"getLcm_ex",     sql::kNoteTable,  sql::kNoteColumns,
                                 sql::kTimeAfter, sql::kTimeBefore, "[time]"};

Reply<model::GetLcmResp> GetLcm(const Deps& d, const model::getLcmReq& req) {
    // The clock is read once per request, so every record of the page has its edit flag judged
    // against the same moment.
    const base::SysTime now = d.clock.Now();
    const auto read = [&d, now](const db::Rows& rows, const model::page_setting_req& ps) {
        return ReadRepairRecord(rows, d.lookup, ps, now);
    };
    return ListRecords<model::GetLcmResp>(d, kRepairList, req, read);
}

Reply<model::GetLcmResp_ex> GetLcmEx(const Deps& d, const model::getLcmReq& req) {
    const base::SysTime now = d.clock.Now();
    const auto read = [&d, now](const db::Rows& rows, const model::page_setting_req& ps) {
        model::GetLcmRespData_ex record;
        // The indexes follow sql::kNoteColumns, so a change to that list's order must be made here
        // too.
        record.id = std::to_string(rows.Int(0));
        record.series = rows.Text(1);
        record.instrument_id = rows.Text(2);
        record.note = rows.Text(3);
        const std::string stored = rows.DateTime(4);
        record.op_user = rows.Text(5);
        // The stored text yields both results together: the time in the form the page settings ask
        // for, and whether the record may still be edited at now.
        const ShownRecordTime shown = ShowRecordTime(d.lookup, stored, ps, now);
        record.time = shown.time;
        record.if_show_op = shown.if_show_op;
        return record;
    };
    return ListRecords<model::GetLcmResp_ex>(d, kNoteList, req, read);
}

// Sets just the line output and leaves the other options at their defaults; the two write routes
// take theirs from WriterOptions instead.
template <class Req>
http::JsonOptions<Req> OnStdout() {
    http::JsonOptions<Req> options;
    options.lines = http::Lines::kStdout;
    return options;
}

}  // namespace

// Each handler holds its own copy of Deps, so it does not depend on the parameter after
// registration. The reference members inside the copy still point to the caller's objects, which
// must outlive the router's handlers.
void RegisterLcmRoutes(http::Router& router, const Deps& d) {
    router.Json<model::postLcmReq>(
        "postLcm", [d](const model::postLcmReq& req) { return PostLcm(d, req); },
        WriterOptions<model::postLcmReq>(d, http::Lines::kStdout));
    router.Json<model::postLcmReq_ex>(
        "postLcm_ex", [d](const model::postLcmReq_ex& req) { return PostLcmEx(d, req); },
        WriterOptions<model::postLcmReq_ex>(d, http::Lines::kStdout));
    router.Json<model::getLcmReq>(
        "getLcm", [d](const model::getLcmReq& req) { return GetLcm(d, req); }, OnStdout<model::getLcmReq>());
    // Takes the same request type as getLcm; only the handler decides which register is listed.
    router.Json<model::getLcmReq>(
        "getLcm_ex", [d](const model::getLcmReq& req) { return GetLcmEx(d, req); }, OnStdout<model::getLcmReq>());
}

}  // namespace vesk::instruments
