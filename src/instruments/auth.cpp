// The instrument authorization register: add, change and delete of one record, renewal of many,
// the paged list, and the mirror tasks that copy each change into analysis_result_authorize.
#include <chrono>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/clock.hpp"
#include "db/count.hpp"
#include "db/exclusion_page.hpp"
#include "db/read_rows.hpp"
#include "http/router.hpp"
#include "instruments/auth_sql.hpp"
#include "instruments/numbers.hpp"
#include "instruments/oper_type.hpp"
#include "instruments/routes.hpp"
#include "model/common.hpp"
#include "model/instruments_auth.hpp"
#include "shared/display.hpp"
#include "shared/session_guards.hpp"
#include "shared/sessions.hpp"

namespace vesk::instruments {
namespace {

namespace sql = auth_sql;
using http::Reply;
using model::CommonResp;
using model::PostAuthReq;

constexpr std::int64_t kHistoryAuth = 2;  ///< op_type of an authorization change
/// An add authorizes for 366 days of 24 hours.
constexpr std::chrono::seconds kAuthSpan{31622400};

/// The register's two locks, each held alone, never together with another lock.
struct AuthLocks {
    std::mutex post;           ///< postAuth: the pair's uniqueness test and the write it guards
    std::mutex mirror_insert;  ///< an add's mirror: the read of the largest ID to the end of its insert
};

/// The change that the mirror copies: the completed request (server time, the stored expiry,
/// defaults filled in; for a delete, the deleted record's own pair).
struct MirrorChange {
    PostAuthReq req;
    bool found = true;  ///< a delete found its record; otherwise the mirror deletes nothing
};

std::string Contains(const std::string& part) { return "%" + part + "%"; }

/// The history text of one postAuth change.
std::string HistoryText(std::int32_t oper_type, const std::string& series, const std::string& instrument,
                        const std::string& expire) {
    // Whatever is neither an add nor an update gets the deletion text. That holds because PostAuth
    // turns away other operation types before WriteRecord is called.
    const char* form = oper_type == kAdd      ? "新增授权信息："
                       : oper_type == kUpdate ? "修改授权信息："
                                              : "删除授权信息：";
    return std::string(form) + "仪器系列号:" + series + ", 编码:" + instrument + ", 授权到期时间：" + expire;
}

// The label before the expiry is not the one HistoryText writes (过期 here, 到期 there), so a search
// of the history by label has to look for both.
std::string RenewalText(const std::string& series, const std::string& instrument, const std::string& expire) {
    return "修改授权信息：仪器系列号:" + series + ", 编码:" + instrument + ", 授权过期时间：" + expire;
}

/// The count to store: the request's count plus one, for an int column (throws db::Error beyond it).
std::int64_t NextCount(const std::string& count) {
    // A count of "4" is stored as 5, and a text that is no whole number counts 0 and is stored as
    // 1. A count already beyond the int range is handed on without the plus one: SqlInt refuses it
    // either way, and the addition can't overflow 64 bits.
    const std::int64_t current = WholeOrZero(count);
    return SqlInt(current > std::numeric_limits<std::int32_t>::max() ? current : current + 1);
}

/// The columns of a record; the two times in whole seconds, in the form the database's date-time
/// columns read alike under every language.
db::Params RecordParams(const db::Dialect& dialect, const PostAuthReq& r) {
    // The order is a contract with two statements: kInsert takes these thirteen values as they
    // are, and kUpdate takes the same thirteen followed by the record's ID, which WriteRecord
    // appends. A column added here must be added to both at the same position.
    return {r.series,
            r.instrument_id,
            dialect.DateTimeValue(r.auth_date),
            dialect.DateTimeValue(r.expire_date),
            std::int64_t{SqlInt(r.area_code)},
            r.country,
            r.longitude,
            r.latitude,
            NextCount(r.auth_count),
            r.auth_mark,
            r.authorizer,
            r.applicanter,
            r.note};
}

// Repeats in the mirror table a change that WriteRecord has already made in the register. It runs
// as a task and has no way back to the request, so a failed statement is only logged and the
// answer stays as it was.
void MirrorPost(db::Db db, base::Log& log, AuthLocks& locks, const MirrorChange& change) {
    const PostAuthReq& r = change.req;
    const std::int64_t mark = WholeOrZero(r.auth_mark);
    if (r.oper_type == kAdd) {
        // The new ID is derived from the largest one present, so the read and the insert must be
        // one step: two adds that both read 41 would both insert 42. The lock lasts to the end of
        // this branch.
        std::lock_guard lock(locks.mirror_insert);
        // The count helper is used here to read an ID: the statement selects one row, the one with
        // the highest ID, so `largest` is not a number of rows.
        const std::string top =
            db.dialect.Select(1, "[ID]", std::string("FROM ") + sql::kMirrorTable + " ORDER BY [ID] DESC");
        std::int64_t largest = 0;
        try {
            largest = db::GetRecordCount(db.pool, top, {}, log);
        } catch (const db::Error& e) {
            log.Error("getRecordCount %s err %s", top, e.what());
            // Without the largest ID there is no number to give the new record, so nothing is
            // inserted.
            return;
        }
        try {
            db.pool.Exec(sql::kMirrorInsert,
                         {largest + 1, r.series, r.instrument_id, db.dialect.DateTimeValue(r.auth_date),
                          db.dialect.DateTimeValue(r.expire_date), r.longitude, r.latitude, std::int64_t{SqlInt(mark)},
                          r.authorizer});
        } catch (const std::exception& e) {
            log.Error("insert authorize result to db err:", e.what());
        }
    } else if (r.oper_type == kUpdate) {
        try {
            db.pool.Exec(sql::kMirrorUpdate,
                         {db.dialect.DateTimeValue(r.auth_date), db.dialect.DateTimeValue(r.expire_date), r.longitude,
                          r.latitude, std::int64_t{SqlInt(mark)}, r.authorizer, r.series, r.instrument_id});
        } catch (const std::exception& e) {
            log.Error("update authorize result to db err:", e.what());
        }
    } else if (r.oper_type == kDelete && change.found) {
        // The mirror's delete takes only the pair, not the register's ID, which is why WriteRecord
        // reads the pair before it deletes the record.
        try {
            db.pool.Exec(sql::kMirrorDelete, {r.series, r.instrument_id});
        } catch (const std::exception& e) {
            log.Error("del authorize result to db err:", e.what());
        }
    }
}

// The new times and the authorizer are the same for the whole batch; only the pair changes from
// one statement to the next. Each record has its own try, so one that fails is logged and the rest
// are still copied.
void MirrorRenewal(db::Db db, base::Log& log, const model::batchAuthReq& r) {
    for (const auto& d : r.auth_data) {
        try {
            db.pool.Exec(sql::kMirrorRenew,
                         {db.dialect.DateTimeValue(r.Auth_date), db.dialect.DateTimeValue(r.expire_date), r.authorizer,
                          d.series, d.instrument_id});
        } catch (const std::exception& e) {
            log.Error("update authorize result to db err:", e.what());
        }
    }
}

/// The uniqueness test and the write of one postAuth request, under the postAuth lock. Completes
/// `done` (the mirror's copy) and `history`; answers 0, 1 or -1.
std::int32_t WriteRecord(db::Db db, base::Log& log, const base::Clock& clock, AuthLocks& locks, std::int64_t id,
                         const PostAuthReq& req, MirrorChange& done, std::string& history) {
    // Held to the return, over both the count and the write. If it were released between them, two
    // adds of the same pair could both count 0 and both insert.
    std::lock_guard lock(locks.post);
    if (req.oper_type == kAdd || req.oper_type == kUpdate) {
        const bool add = req.oper_type == kAdd;
        // An update also passes its own ID, so that the count can leave that record out; otherwise
        // saving a record with its pair unchanged would find itself and answer 1.
        const char* statement = add ? sql::kPairCount : sql::kOtherPairCount;
        db::Params params{req.series, req.instrument_id};
        if (!add) params.emplace_back(id);
        try {
            if (db::GetRecordCount(db.pool, statement, params, log) > 0) return 1;
        } catch (const db::Error& e) {
            log.Error("%s err:%v", statement, e.what());
            return -1;
        }
    }

    // `r` is the mirror's copy and `req` the request as sent. What is filled in below goes through
    // `r`, so that the register, the history and the mirror can tell completed values from sent
    // ones.
    PostAuthReq& r = done.req;
    try {
        if (req.oper_type == kAdd) {
            // An add ignores the expiry in the request and counts from the server's clock: 366
            // days of 86400 seconds are the 31622400 of kAuthSpan.
            r.expire_date = base::FormatLocalDateTime(clock.Now() + kAuthSpan);
            db.pool.Exec(sql::kInsert, RecordParams(db.dialect, r));
            history = HistoryText(kAdd, r.series, r.instrument_id, r.expire_date);
        } else if (req.oper_type == kUpdate) {
            // The register and the mirror get the converted bound, while the history text below
            // keeps the expiry as the client wrote it.
            r.expire_date = db::Dialect::DateTimeBound(req.expire_date);
            auto params = RecordParams(db.dialect, r);
            params.emplace_back(id);
            db.pool.Exec(sql::kUpdate, params);
            history = HistoryText(kUpdate, r.series, r.instrument_id, req.expire_date);
        } else {
            // The history and the mirror name the deleted record's own pair, not what the client sent.
            auto rows = db.pool.QueryAll(sql::kPairById, {id});
            // This read must come before the delete, after which the pair is gone. When no record
            // has the ID, `r` keeps the pair from the request, the history names that pair, and
            // `found` keeps the mirror from deleting by it.
            done.found = rows.Next();
            if (done.found) {
                r.series = rows.TextOrNull(0).value_or("");
                r.instrument_id = rows.TextOrNull(1).value_or("");
                r.expire_date = shared::NormalizeTime(rows.TextOrNull(2).value_or(""));
            }
            db.pool.Exec(sql::kDelete, {id});
            history = HistoryText(kDelete, r.series, r.instrument_id, r.expire_date);
        }
    } catch (const std::exception& e) {
        log.Info("postAuth Exec Error:", e.what());
        return -1;
    }
    return 0;
}

// Checks the request, completes a copy of it, writes the register, then the history, then starts
// the mirror. The order matters: WriteRecord fills in both `done` and `history`, and a result
// other than 0 ends the request before either is used. A request turned away by the checks gets
// the default `r` of CommonResp.
Reply<CommonResp> PostAuth(const Deps& d, const std::shared_ptr<AuthLocks>& locks, const PostAuthReq& req) {
    CommonResp resp;
    // An ID that is not a whole number counts 0, so an update or delete with such an ID is refused
    // just below. An add does not use the ID.
    const std::int64_t id = WholeOrZero(req.id);
    if ((req.oper_type == kUpdate || req.oper_type == kDelete) && id == 0) {
        d.log.Info("update authinfo req id ==0");
        return Reply<CommonResp>::Ok(resp);
    }
    // One of the two is enough: a series without an instrument ID passes, and so does the reverse.
    if ((req.oper_type == kAdd || req.oper_type == kUpdate) && req.series.empty() && req.instrument_id.empty()) {
        d.log.Info("add or update authinfo req Series InstrumentID is null");
        return Reply<CommonResp>::Ok(resp);
    }
    if (req.oper_type != kAdd && req.oper_type != kUpdate && req.oper_type != kDelete)
        return Reply<CommonResp>::Ok(resp);

    MirrorChange done{req};
    PostAuthReq& r = done.req;
    // Empty values are stored as "0". AuthFromRow turns a "0" back into an empty text for the area
    // code and the coordinates, but not for the mark.
    for (std::string* value : {&r.area_code, &r.longitude, &r.latitude, &r.auth_mark}) {
        if (value->empty()) *value = "0";
    }
    // The server's time replaces whatever authorization date the client sent.
    r.auth_date = base::FormatLocalDateTime(d.clock.Now());

    std::string history;
    resp.r = WriteRecord(d.main, d.log, d.clock, *locks, id, req, done, history);
    if (resp.r != 0) return Reply<CommonResp>::Ok(resp);

    // The register is already changed at this point, so a history line that cannot be written is
    // logged and the answer remains 0.
    try {
        d.main.pool.Exec(sql::kInsertHistory,
                         {req.opuser, base::FormatLocalDateTime(d.clock.Now()), kHistoryAuth, history});
    } catch (const std::exception& e) {
        d.log.Error("postAuth insert user_op_history err:", e.what());
    }
    // The task can outlive this call, so it owns what it needs: a copy of the database handle, a
    // share of the locks and the moved change. `done` must not be read after this. The log is held
    // by reference and has to outlive the task.
    d.tasks.Start(
        [db = d.main, &log = d.log, locks, change = std::move(done)] { MirrorPost(db, log, *locks, change); });
    return Reply<CommonResp>::Ok(resp);
}

// Renews every listed record first and only then writes history and starts the mirror, so neither
// is reached when a renewal fails; the answer then has the default `r`. An empty list writes
// nothing, starts no task and answers 0.
Reply<CommonResp> BatchAuth(const Deps& d, const model::batchAuthReq& req) {
    CommonResp resp;
    model::batchAuthReq done = req;
    try {
        for (const auto& item : req.auth_data) {
            // Taken anew for each record, so `done` ends up with the time of the last one, and
            // that time goes into all the history lines and the mirror.
            done.Auth_date = base::FormatLocalDateTime(d.clock.Now());
            done.expire_date = db::Dialect::DateTimeBound(req.expire_date);
            d.main.pool.Exec(sql::kRenew, {d.main.dialect.DateTimeValue(done.Auth_date),
                                           d.main.dialect.DateTimeValue(done.expire_date), NextCount(item.auth_count),
                                           req.authorizer, req.applicanter, req.note, item.series, item.instrument_id});
        }
    } catch (const std::exception& e) {
        d.log.Info("batchAuth Exec Error:", e.what());
        return Reply<CommonResp>::Ok(resp);
    }
    // Each line has its own try, so a failed one does not cost the other records their history.
    for (const auto& item : req.auth_data) {
        try {
            d.main.pool.Exec(sql::kInsertHistory, {req.opuser, done.Auth_date, kHistoryAuth,
                                                   RenewalText(item.series, item.instrument_id, req.expire_date)});
        } catch (const std::exception& e) {
            d.log.Error("batchAuth insert user_op_history err:", e.what());
        }
    }
    if (!done.auth_data.empty())
        d.tasks.Start([db = d.main, &log = d.log, copy = std::move(done)] { MirrorRenewal(db, log, copy); });
    resp.r = 0;
    return Reply<CommonResp>::Ok(resp);
}

/// A record of sql::kColumns: every column as text, NULL refused (throws db::Error); the two
/// dates normalised, an area code or coordinate of "0" shown empty.
model::GetAuthRespData AuthFromRow(const db::Rows& rows) {
    // The positions are the link between three lists: the columns of the statement, these cells
    // and the fields of GetAuthRespData, which is filled in order. Moving a column in one of them
    // means moving it in all three.
    std::string cells[14];
    for (int i = 0; i < 14; ++i) cells[i] = rows.Text(i);
    const auto blank_zero = [](std::string& v) {
        if (v == "0") v.clear();
    };
    model::GetAuthRespData d{cells[0],
                             cells[1],
                             cells[2],
                             shared::NormalizeTime(cells[3]),
                             shared::NormalizeTime(cells[4]),
                             cells[5],
                             cells[6],
                             cells[7],
                             cells[8],
                             cells[9],
                             cells[10],
                             cells[11],
                             cells[12],
                             cells[13]};
    blank_zero(d.area_code);
    blank_zero(d.longitude);
    blank_zero(d.latitude);
    return d;
}

// Counts first and then reads one page under the same filters, so `total` covers the matches
// beyond the page too. It can also exceed the rows shown because an unreadable row is logged and
// left out. If either query fails, the answer has no body.
Reply<model::GetAuthResp> GetAuth(const db::Db& main, base::Log& log, const model::getAuthReq& req) {
    db::ExclusionPage page(main.dialect, sql::kAuthTable, sql::kColumns);
    // An empty filter adds no condition, so a request with neither lists the whole register page
    // by page.
    if (!req.id.empty()) page.Where(sql::kSeriesLike, {Contains(req.id)});
    if (!req.iid.empty()) page.Where(sql::kInstrumentLike, {Contains(req.iid)});
    page.OrderBy("[6502]", true).IdColumn("[ID]");

    std::int64_t total = 0;
    try {
        total = page.Count(main.pool, log);
    } catch (const db::Error& e) {
        log.Error("getAuth count err:", e.what());
        return Reply<model::GetAuthResp>::NoBodyNoEndLine();
    }
    std::vector<model::GetAuthRespData> data;
    try {
        auto rows = page.Page(main.pool, req.index, req.count);
        for (auto& d : db::ReadRows(rows, AuthFromRow, db::LogAndSkip(log, base::Log::Level::kInfo, "Query Error"))) {
            data.push_back(std::move(d));
        }
    } catch (const db::Error& e) {
        log.Info("Query Error", e.what());
        return Reply<model::GetAuthResp>::NoBodyNoEndLine();
    }
    model::GetAuthResp resp;
    resp.total = total;
    // With no row read, `data` keeps the default of the response record.
    if (!data.empty()) resp.data = std::move(data);
    return Reply<model::GetAuthResp>::Ok(std::move(resp));
}

/// Options of a route for authorization administrators: a live session of one with the
/// request's token; a refusal answers the defaults with no end line. Lines go to standard output.
template <class Req>
http::JsonOptions<Req> AuthAdminOnly(const shared::Sessions& sessions, const base::Clock& clock) {
    // The guard reads the user and the token through member pointers, so `Req` must have both
    // `opuser` and `opuser_uuid`. All three routes of the register take their options from here.
    http::JsonOptions<Req> options;
    options.lines = http::Lines::kStdout;
    options.guard = shared::GuardAuthAdmin(sessions, clock, &Req::opuser, &Req::opuser_uuid);
    options.refusal = http::Refusal::Defaults(false);
    return options;
}

}  // namespace

void RegisterAuthRoutes(http::Router& router, const Deps& d) {
    // One pair of locks for the whole registration, shared by the postAuth handler and the mirror
    // tasks it starts. Locks created per request would exclude nobody.
    auto locks = std::make_shared<AuthLocks>();
    http::JsonOptions<PostAuthReq> post = AuthAdminOnly<PostAuthReq>(d.sessions, d.clock);
    router.Json<PostAuthReq>(
        "postAuth", [d, locks](const PostAuthReq& req) { return PostAuth(d, locks, req); }, std::move(post));
    http::JsonOptions<model::batchAuthReq> batch = AuthAdminOnly<model::batchAuthReq>(d.sessions, d.clock);
    router.Json<model::batchAuthReq>(
        "batchAuth", [d](const model::batchAuthReq& req) { return BatchAuth(d, req); }, std::move(batch));
    http::JsonOptions<model::getAuthReq> list = AuthAdminOnly<model::getAuthReq>(d.sessions, d.clock);
    router.Json<model::getAuthReq>(
        "getAuth", [main = d.main, &log = d.log](const model::getAuthReq& req) { return GetAuth(main, log, req); },
        std::move(list));
}

}  // namespace vesk::instruments
