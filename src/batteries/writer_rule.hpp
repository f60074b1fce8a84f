#pragma once
// Who may change the battery records: a live session first, then the system administrator and
// the maintenance department.
#include <cstdint>
#include <string_view>

#include "http/router.hpp"
#include "model/common.hpp"
#include "shared/session_guards.hpp"

namespace vesk::base {
class Log;
}  // namespace vesk::base

namespace vesk::shared {
class UserLevels;
}  // namespace vesk::shared

namespace vesk::db {
class Pool;
}  // namespace vesk::db

namespace vesk::batteries {

/// The only department, besides level 0, whose members may write battery records.
inline constexpr std::string_view kMaintenanceDepartment = "维保部";

/// The session check of the battery write routes: without a live session of `opuser` with the
/// token `opuser_uuid` the answer is {"r":-1} and no end line is written.
template <class Req>
http::JsonOptions<Req> WriterSession(const shared::Sessions& sessions, const base::Clock& clock) {
    http::JsonOptions<Req> options;
    options.guard = shared::GuardUserToken(sessions, clock, &Req::opuser, &Req::opuser_uuid);
    options.refusal = http::Refusal::Record(model::CommonResp{-1}, false);
    return options;
}

/// The writer rule of the battery write routes once the session passed, as the `r` of their
/// refusal: 1 when the user's role level (from its userinfo row, read afresh) is not 0 and its
/// department is not exactly "维保部" (a user without a row has level -1 and no department); 0 when
/// the write may go ahead.
std::int32_t WriterRule(db::Pool& main, base::Log& log, const shared::UserLevels& levels, std::string_view opuser);

}  // namespace vesk::batteries
