#pragma once
// The handler shape for the account routes whose failures leave out the end line or the whole
// body, which Router::Json always writes.
#include <chrono>
#include <string>
#include <utility>

#include "core/clock.hpp"
#include "core/http/router.hpp"
#include "core/services.hpp"

namespace vesk::users {

/// A handler's answer with the parts of the shape it keeps.
template <class Resp>
struct Reply {
    Resp resp{};
    bool end_line = true;  ///< false: no end line is recorded
    bool body = true;      ///< false: status 200 with an empty body
};

/// A local date-time as "2024-03-07 09:05:01".
std::string LocalDateTime(core::SysTime t);

/// Records a begin or end line in the log file or on standard output.
void RecordLine(core::Services& s, core::http::Lines lines, const std::string& text);

/// Registers /veskora/<name>: begin line under `label`, lenient decode into Req, the call with
/// the request's start time, then the body and the end line as the reply says.
template <class Req, class Fn>
void AddReplyRoute(core::http::Router& router, core::Services& s, const std::string& name, std::string label,
                   core::http::Lines lines, Fn fn) {
    router.Add("/veskora/" + name, [&s, label = std::move(label), lines, fn = std::move(fn)](
                                       const core::http::Request& http_req, core::http::Response& http_resp) {
        const auto steady_start = s.clock.Steady();
        const core::SysTime start = s.clock.Now();
        RecordLine(s, lines, label + " recv req begin " + LocalDateTime(start));
        const auto reply = fn(model::Decode<Req>(http_req.body), start);
        if (reply.body) http_resp.body = model::Encode(reply.resp);
        if (reply.end_line) {
            const auto ms =
                std::chrono::duration_cast<std::chrono::nanoseconds>(s.clock.Steady() - steady_start).count() / 1000000;
            RecordLine(s, lines, label + " recv req end, use time: " + std::to_string(ms) + " ms");
        }
    });
}

}  // namespace vesk::users
