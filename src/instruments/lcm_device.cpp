// The firmware-version register of the life-cycle view: one record per instrument, kept by
// postLcmDevice with its background version warning check, and paged by getLcmDevice.
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "base/clock.hpp"
#include "db/count.hpp"
#include "http/router.hpp"
#include "instruments/lcm_list.hpp"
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

/// Working hours above which a maintenance result raises the version warning.
constexpr std::int64_t kWarningHours = 1000;

/// Held from the duplicate count to the end of the write it guards, so that two requests for one
/// instrument cannot both pass the count.
struct DeviceLock {
    std::mutex post;
};

/// The version warning check of one pair: raises if_warning on the pair's records when a
/// maintenance result of the pair ran more than 1000 hours. Never lowers it; reports nothing.
void CheckVersionWarning(db::Db db, base::Console& console, base::Log& log, const std::string& series,
                         const std::string& instrument_id) {
    try {
        const std::string statement =
            std::string(sql::kMssLongRunsCount) + db.dialect.NumberAbove("[workTime]", kWarningHours);
        console.RouteLine(statement);
        if (db::GetRecordCount(db.pool, statement, {series, instrument_id}, log) == 0) return;
        db.pool.Exec(sql::kDeviceRaiseWarning, {series, instrument_id});
    } catch (...) {
        // The task's outcome is nobody's concern; it must only never escape.
    }
}

Reply<CommonResp> PostLcmDevice(const Deps& d, DeviceLock& lock, const model::postLcmDeviceReq& req) {
    CommonResp resp;
    const std::int64_t id = WholeOrZero(req.id);
    if ((req.oper_type == kUpdate || req.oper_type == kDelete) && id == 0) {
        d.log.Info("update lcm device req id ==0");
        return Reply<CommonResp>::Ok(resp);
    }
    if ((req.oper_type == kAdd || req.oper_type == kUpdate) && req.series.empty() && req.instrument_id.empty()) {
        d.log.Info("add or update lcm device req Series InstrumentID is null");
        return Reply<CommonResp>::Ok(resp);
    }
    if (req.oper_type != kAdd && req.oper_type != kUpdate && req.oper_type != kDelete)
        return Reply<CommonResp>::Ok(resp);

    model::postLcmDeviceReq done = req;
    {
        std::lock_guard guard(lock.post);
        if (req.oper_type != kDelete) {
            const bool add = req.oper_type == kAdd;
            const char* statement = add ? sql::kDevicePairCount : sql::kDeviceOtherPairCount;
            db::Params params{req.series, req.instrument_id};
            if (!add) params.emplace_back(id);
            d.console.RouteLine(statement);
            std::int64_t count = 0;
            try {
                count = db::GetRecordCount(d.main.pool, statement, params, d.log);
            } catch (const db::Error& e) {
                d.log.Error("%s err:%v", statement, e.what());
                return Reply<CommonResp>::Ok(resp);
            }
            if (count > 0) {
                resp.r = 1;
                return Reply<CommonResp>::Ok(resp);
            }
        }
        done.op_time = base::FormatLocalDateTime(d.clock.Now());
        try {
            const char* statement = sql::kDeviceDelete;
            db::Params params{id};
            if (req.oper_type != kDelete) {
                statement = req.oper_type == kAdd ? sql::kDeviceInsert : sql::kDeviceUpdate;
                params = {done.series, done.instrument_id, done.ver, done.op_user,
                          d.main.dialect.DateTimeValue(done.op_time)};
                if (req.oper_type == kUpdate) params.emplace_back(id);
            }
            d.console.RouteLine(statement);
            d.main.pool.Exec(statement, params);
        } catch (const std::exception& e) {
            d.log.Info("postLcmDevice Exec Error:", e.what());
            return Reply<CommonResp>::Ok(resp);
        }
    }
    resp.r = 0;
    if (req.oper_type != kDelete) {
        d.tasks.Start([db = d.main, &console = d.console, &log = d.log, copy = std::move(done)] {
            CheckVersionWarning(db, console, log, copy.series, copy.instrument_id);
        });
    }
    return Reply<CommonResp>::Ok(resp);
}

/// A record of sql::kDeviceColumns, its time as stored.
model::GetLcmDeviceRespData DeviceFromRow(const db::Rows& rows) {
    model::GetLcmDeviceRespData d;
    d.id = std::to_string(rows.Int(0));
    d.series = rows.Text(1);
    d.instrument_id = rows.Text(2);
    d.ver = rows.Text(3);
    d.op_user = rows.Text(4);
    d.op_time = rows.DateTime(5);
    d.if_warning = rows.Int(6) == 1;
    return d;
}

/// The list, by the time of the last add or update.
constexpr RegisterList kDeviceList{"getLcmDevice",        sql::kDeviceTable,      sql::kDeviceColumns,
                                   sql::kDeviceTimeAfter, sql::kDeviceTimeBefore, "[op_time]"};

Reply<model::GetLcmDeviceResp> GetLcmDevice(const Deps& d, const model::getLcmDeviceReq& req) {
    const auto read = [&d](const db::Rows& rows, const model::page_setting_req& ps) {
        model::GetLcmDeviceRespData record = DeviceFromRow(rows);
        record.op_time = shared::ShownTime(d.lookup, record.op_time, ps);
        return record;
    };
    return ListRecords<model::GetLcmDeviceResp>(d, kDeviceList, req, read);
}

}  // namespace

void RegisterLcmDeviceRoutes(http::Router& router, const Deps& d) {
    auto lock = std::make_shared<DeviceLock>();
    router.Json<model::postLcmDeviceReq>(
        "postLcmDevice", [d, lock](const model::postLcmDeviceReq& req) { return PostLcmDevice(d, *lock, req); },
        WriterOptions<model::postLcmDeviceReq>(d, http::Lines::kStdout));
    http::JsonOptions<model::getLcmDeviceReq> list;
    list.lines = http::Lines::kStdout;
    router.Json<model::getLcmDeviceReq>(
        "getLcmDevice", [d](const model::getLcmDeviceReq& req) { return GetLcmDevice(d, req); }, std::move(list));
}

}  // namespace vesk::instruments
