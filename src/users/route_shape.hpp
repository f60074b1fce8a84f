#pragma once
// The account routes whose failures leave out the end line or the whole body: their handlers
// return a Reply, which Router::Json turns into that shape.
#include <string>
#include <utility>

#include "base/clock.hpp"
#include "http/router.hpp"
#include "shared/services.hpp"

namespace vesk::users {

/// A handler's answer with the parts of the shape it keeps.
template <class Resp>
struct Reply {
    Resp resp{};
    bool end_line = true;  ///< false: no end line is recorded
    bool body = true;      ///< false: status 200 with an empty body
};

/// Registers /veskora/<name> through Router::Json with the begin/end lines under `label`; `fn`
/// takes the request and its start time and returns a Reply.
template <class Req, class Fn>
void AddReplyRoute(core::http::Router& router, core::Services&, const std::string& name, std::string label,
                   core::http::Lines lines, Fn fn) {
    core::http::JsonOptions<Req> options;
    options.lines = lines;
    options.label = std::move(label);
    router.Json<Req>(
        name,
        [fn = std::move(fn)](const Req& req, const core::http::CallContext& ctx) {
            auto reply = fn(req, ctx.start);
            core::http::Reply<decltype(reply.resp)> out;
            if (reply.body) out.body = std::move(reply.resp);
            out.end_line = reply.end_line;
            return out;
        },
        std::move(options));
}

}  // namespace vesk::users
