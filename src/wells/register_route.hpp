#pragma once
// The handler shape of the register lists, whose failures write no body and no end line, which
// Router::Json always writes. Shared helpers of the list handlers.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/clock.hpp"
#include "core/http/router.hpp"
#include "core/services.hpp"

namespace vesk::wells::detail {

/// A local date-time as "2024-03-07 09:05:01".
std::string LocalDateTime(core::SysTime t);

/// Records a begin or end line in the log file (information level) or on standard output.
void RecordLine(core::Services& s, core::http::Lines lines, const std::string& text);

/// Removes the space characters (only those) at both ends.
std::string TrimBlanks(std::string_view text);

/// Registers /veskora/<name>: begin line under `label`, lenient decode into Req, the call; an
/// answer is written with its end line, while nullopt (a failed statement) leaves the body empty
/// and records no end line.
template <class Req, class Fn>
void AddListRoute(core::http::Router& router, core::Services& s, const std::string& name, std::string label,
                  core::http::Lines lines, Fn fn) {
    router.Add("/veskora/" + name, [&s, label = std::move(label), lines, fn = std::move(fn)](
                                       const core::http::Request& http_req, core::http::Response& http_resp) {
        const auto steady_start = s.clock.Steady();
        RecordLine(s, lines, label + " recv req begin " + LocalDateTime(s.clock.Now()));
        const auto answer = fn(model::Decode<Req>(http_req.body));
        if (!answer) return;
        http_resp.body = model::Encode(*answer);
        const auto ms =
            std::chrono::duration_cast<std::chrono::nanoseconds>(s.clock.Steady() - steady_start).count() / 1000000;
        RecordLine(s, lines, label + " recv req end, use time: " + std::to_string(ms) + " ms");
    });
}

}  // namespace vesk::wells::detail
