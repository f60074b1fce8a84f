#pragma once
// Session guards for JSON routes: Router::Json answers the response record's defaults when the
// guard says no. Each takes the members of the request that name the acting user and its token:
//
//   http::JsonOptions<Req> options;
//   options.guard = GuardSysAdmin(s, &Req::opuser, &Req::opuser_uuid);
//   router.Json<Req>("postUser", fn, std::move(options));
#include <functional>
#include <string>

#include "shared/services.hpp"
#include "shared/sessions.hpp"

namespace vesk::core {

/// The acting user has a live session (checkUserIfOnline); the token is not looked at.
template <class Req>
std::function<bool(const Req&)> GuardUser(const Services& s, std::string Req::* user) {
    return [&s, user](const Req& req) { return CheckUserIfOnline(s, req.*user); };
}

/// The acting user has a live session whose token is the request's (checkUserTokenOnline).
template <class Req>
std::function<bool(const Req&)> GuardUserToken(const Services& s, std::string Req::* user, std::string Req::* uuid) {
    return [&s, user, uuid](const Req& req) { return CheckUserTokenOnline(s, req.*user, req.*uuid); };
}

/// A live session of a system administrator with the request's token (checkIsSysUserOnline).
template <class Req>
std::function<bool(const Req&)> GuardSysAdmin(const Services& s, std::string Req::* user, std::string Req::* uuid) {
    return [&s, user, uuid](const Req& req) { return CheckIsSysUserOnline(s, req.*user, req.*uuid); };
}

/// A live session of a system or authorization administrator with the request's token
/// (checkIsAuthUserOnline).
template <class Req>
std::function<bool(const Req&)> GuardAuthAdmin(const Services& s, std::string Req::* user, std::string Req::* uuid) {
    return [&s, user, uuid](const Req& req) { return CheckIsAuthUserOnline(s, req.*user, req.*uuid); };
}

}  // namespace vesk::core
