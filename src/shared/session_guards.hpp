#pragma once
// Session guards for JSON routes, declared where a route is registered: Router::Json calls the
// handler only when the guard says yes, and answers the route's refusal otherwise. Each takes the
// members of the request that name the acting user and its token:
//
//   http::JsonOptions<Req> options;
//   options.guard = GuardSysAdmin(sessions, clock, &Req::opuser, &Req::opuser_uuid);
//   options.refusal = http::Refusal::Record(model::CommonResp{-1}, false);
//   router.Json<Req>("postUser", fn, std::move(options));
#include <functional>
#include <string>

#include "base/clock.hpp"
#include "shared/sessions.hpp"

namespace vesk::shared {

/// The acting user has a live session (checkUserIfOnline); the token is not looked at.
template <class Req>
std::function<bool(const Req&)> GuardUser(const Sessions& sessions, const base::Clock& clock, std::string Req::* user) {
    return [&sessions, &clock, user](const Req& req) { return sessions.UserIfOnline(req.*user, clock.Now()); };
}

/// The acting user has a live session whose token is the request's (checkUserTokenOnline).
template <class Req>
std::function<bool(const Req&)> GuardUserToken(const Sessions& sessions, const base::Clock& clock,
                                               std::string Req::* user, std::string Req::* uuid) {
    return [&sessions, &clock, user, uuid](const Req& req) {
        return sessions.UserTokenOnline(req.*user, req.*uuid, clock.Now());
    };
}

/// A live session of a system administrator with the request's token (checkIsSysUserOnline).
template <class Req>
std::function<bool(const Req&)> GuardSysAdmin(const Sessions& sessions, const base::Clock& clock,
                                              std::string Req::* user, std::string Req::* uuid) {
    return [&sessions, &clock, user, uuid](const Req& req) {
        return sessions.SysUserOnline(req.*user, req.*uuid, clock.Now());
    };
}

/// A live session of a system or authorization administrator with the request's token
/// (checkIsAuthUserOnline).
template <class Req>
std::function<bool(const Req&)> GuardAuthAdmin(const Sessions& sessions, const base::Clock& clock,
                                               std::string Req::* user, std::string Req::* uuid) {
    return [&sessions, &clock, user, uuid](const Req& req) {
        return sessions.AuthUserOnline(req.*user, req.*uuid, clock.Now());
    };
}

}  // namespace vesk::shared
