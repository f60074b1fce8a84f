#pragma once
// Login statistics: the logins of the operation history counted per user name, as a page or as
// a workbook.
#include "http/router.hpp"
#include "model/users_login_stats.hpp"
#include "users/deps.hpp"

namespace vesk::users {

/// getUserLoginCnt: user names descending with their login counts, paged in memory after
/// counting. A failed query answers no body and records no end line.
http::Reply<model::getUserLoginCntResp> GetUserLoginCnt(db::Pool& main, base::Log& log,
                                                        const model::getUserLoginCntReq& req);

/// getUserLoginCntCsv: every count in a workbook named by the request's start time. A failed query
/// answers no body; a workbook that cannot be saved answers an empty `fileId`.
http::Reply<model::getUserLoginCntCsvResp> GetUserLoginCntCsv(db::Pool& main, base::Log& log,
                                                              const base::DownloadFolder& downloads,
                                                              const model::getUserLoginCntCsvReq& req,
                                                              base::SysTime start);

/// getUserLoginCntCsv and getUserLoginCnt (adjacent in the route table).
void RegisterLoginStatsRoutes(http::Router& router, const Deps& d);

}  // namespace vesk::users
