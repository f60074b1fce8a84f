/*
 * Counts the login rows of the operation history per user name and answers them as a page or as a
 * workbook. Both handlers build the same filtered query through QueryLogins and count in memory,
 * skipping and logging rows that cannot be read. The page keeps the order of the query and cuts
 * its slice after counting, while the workbook takes every name. A database error ends either
 * request without partial counts.
 */
#include "users/login_stats.hpp"

#include <cstdint>
#include <string>
#include <unordered_map>

#include "base/xlsx.hpp"
#include "db/read_rows.hpp"
#include "http/router.hpp"
#include "users/accounts_sql.hpp"

namespace vesk::users {

namespace {

namespace sql = accounts_sql;

// Every page entry carries this fixed text; the op_text stored in the history is not read.
constexpr const char* kLoginText = "登录云平台系统";

// The members are references into the request, so a filter must not outlive the request it was
// built from.
struct LoginFilter {
    const std::string& user;
    const std::string& b_time;
    const std::string& e_time;
};

/// The login rows' user names under the filter, names descending. Throws db::Error.
db::Rows QueryLogins(db::Pool& main, const LoginFilter& f) {
    // Each condition adds its parameters together with its placeholders, so the two orders must
    // stay equal. A user "li" with both times binds "%li%", b_time, e_time.
    std::string statement = sql::kLoginNames;
    db::Params params;
    if (!f.user.empty()) {
        statement += std::string(" AND ") + sql::kNameLike;
        params.emplace_back("%" + f.user + "%");
    }
    // The window applies only when both times are given; a single one is ignored. Both ends are
    // exclusive.
    if (!f.b_time.empty() && !f.e_time.empty()) {
        statement += std::string(" AND ") + sql::kTimeWindow;
        params.emplace_back(f.b_time);
        params.emplace_back(f.e_time);
    }
    statement += sql::kByNameDesc;
    return main.Query(statement, params);
}

/// Logs an unreadable login row under the route's label; the row is skipped.
auto LogScanError(base::Log& log, const char* label) {
    return db::LogAndSkip(log, base::Log::Level::kError, std::string(label) + " scan err:");
}

}  // namespace

http::Reply<model::getUserLoginCntResp> GetUserLoginCnt(db::Pool& main, base::Log& log,
                                                        const model::getUserLoginCntReq& req) {
    using Reply = http::Reply<model::getUserLoginCntResp>;
    std::vector<model::getUserLoginCntRespD> list;
    try {
        auto rows = QueryLogins(main, {req.user, req.b_time, req.e_time});
        // Maps a name to its index in list, which stays valid when the vector grows. Rows "b",
        // "b", "a" give b with 2 and a with 1. The look-up also counts correctly when names that
        // the database finds equal but that differ in their bytes arrive interleaved.
        std::unordered_map<std::string, std::size_t> position;
        for (auto& name : db::ReadRows(rows, db::FirstText, LogScanError(log, "getUserLoginCnt"))) {
            if (const auto it = position.find(name); it != position.end()) {
                ++list[it->second].login_cnt;
            } else {
                position.emplace(name, list.size());
                list.push_back({name, 1, kLoginText});
            }
        }
    } catch (const db::Error& e) {
        log.Error("getUserLoginCnt query err:", e.what());
        return Reply::NoBodyNoEndLine();
    }

    model::getUserLoginCntResp resp;
    // The total is the number of distinct names under the filter, not of logins or of entries on
    // this page.
    resp.total = static_cast<std::int64_t>(list.size());
    // Widened to 64 bits before multiplying, so that a large index and count do not overflow. With
    // 13 names, index 2 and count 10 give first 10 and last 20, cut to 13: the entries 10 to 12.
    // Index 0 gives a negative first and count 0 an empty range; both leave data unset while total
    // is still answered.
    const std::int64_t first = (static_cast<std::int64_t>(req.index) - 1) * req.count;
    const std::int64_t last = static_cast<std::int64_t>(req.index) * req.count;  // one past the page
    const auto size = static_cast<std::int64_t>(list.size());
    if (first >= 0 && first < last && first < size) {
        resp.data.emplace(list.begin() + first, list.begin() + std::min(last, size));
    }
    return Reply::Ok(std::move(resp));
}

http::Reply<model::getUserLoginCntCsvResp> GetUserLoginCntCsv(db::Pool& main, base::Log& log,
                                                              const base::DownloadFolder& downloads,
                                                              const model::getUserLoginCntCsvReq& req,
                                                              base::SysTime start) {
    using Reply = http::Reply<model::getUserLoginCntCsvResp>;
    // The rows of the workbook follow the iteration order of this map, which is unspecified, and
    // not the descending order of the query.
    std::unordered_map<std::string, std::int64_t> counts;
    try {
        auto rows = QueryLogins(main, {req.user, req.b_time, req.e_time});
        for (const auto& name : db::ReadRows(rows, db::FirstText, LogScanError(log, "getUserLoginCntCsv"))) {
            ++counts[name];
        }
    } catch (const db::Error& e) {
        log.Error("getUserLoginCntCsv query err:", e.what());
        return Reply::NoBodyNoEndLine();
    }

    base::XlsxTable table;
    table.header = {"用户名", "登录次数"};
    table.align = base::XlsxAlign::kCentreCentre;
    for (const auto& [name, count] : counts) table.rows.push_back({name, std::to_string(count)});
    model::getUserLoginCntCsvResp resp;
    resp.fileId = base::ExportXlsx(downloads, log, start, "getUserLoginCntCsv", table);
    return Reply::Ok(std::move(resp));
}

void RegisterLoginStatsRoutes(http::Router& router, const Deps& d) {
    http::JsonOptions<model::getUserLoginCntCsvReq> workbook;
    workbook.lines = http::Lines::kStdout;
    router.Json<model::getUserLoginCntCsvReq>(
        "getUserLoginCntCsv",
        [d](const model::getUserLoginCntCsvReq& req, const http::CallContext& ctx) {
            // The workbook needs the start time from the call context for its name; the page route
            // below has no use for the context.
            return GetUserLoginCntCsv(d.main.pool, d.log, d.downloads, req, ctx.start);
        },
        std::move(workbook));
    http::JsonOptions<model::getUserLoginCntReq> page;
    page.lines = http::Lines::kStdout;
    router.Json<model::getUserLoginCntReq>(
        "getUserLoginCnt",
        [d](const model::getUserLoginCntReq& req) { return GetUserLoginCnt(d.main.pool, d.log, req); },
        std::move(page));
}

}  // namespace vesk::users
