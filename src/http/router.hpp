#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "base/clock.hpp"
#include "http/types.hpp"
#include "model/json.hpp"

namespace vesk::base {
class Log;
class Console;
}  // namespace vesk::base

namespace vesk::http {

using Handler = std::function<void(const Request&, Response&)>;

/// The connection of a request that leaves HTTP (the WebSocket at `/ws`). Its definition, with the
/// socket, the parsed request and the bytes read past it, is in http/upgrade.hpp, which only
/// files of http/ include.
struct UpgradeContext;
/// Takes over a connection; the server closes it when the handler returns.
using UpgradeHandler = std::function<void(const Request&, UpgradeContext&)>;

/// What the table answers for a path.
struct Match {
    const Handler* handler = nullptr;
    const UpgradeHandler* upgrade = nullptr;
    std::string redirect;  ///< when not empty: answer 301 to this path
    bool quick = false;    ///< the handler never blocks: it may run on the thread that read the request
};

/// Where a handler records its begin and end lines.
enum class Lines { kLog, kStdout, kNone };

/// What a JSON handler sees besides its request record.
struct CallContext {
    base::SysTime start;  ///< when the request arrived (export file names use it)
    std::string client;   ///< the address of the peer that sent the request, without the port
};

/// The answer of a JSON handler whose route, on some failures, writes no body (status 200 and
/// nothing else) or records no end line. A handler returning a plain record always does both.
template <class Resp>
class Reply {
  public:
    /// The encoded record, then the end line.
    static Reply Ok(Resp resp) { return Reply(std::move(resp), true); }
    /// The encoded record; no end line is recorded.
    static Reply NoEndLine(Resp resp) { return Reply(std::move(resp), false); }
    /// Status 200 with an empty body, then the end line.
    static Reply NoBody() { return Reply(std::nullopt, true); }
    /// Status 200 with an empty body and no end line.
    static Reply NoBodyNoEndLine() { return Reply(std::nullopt, false); }

    /// The record to encode; empty: no body.
    const std::optional<Resp>& body() const { return body_; }
    bool end_line() const { return end_line_; }

  private:
    Reply(std::optional<Resp> body, bool end_line) : body_(std::move(body)), end_line_(end_line) {}

    std::optional<Resp> body_;
    bool end_line_;
};

template <class T>
struct IsReply : std::false_type {};
template <class T>
struct IsReply<Reply<T>> : std::true_type {};

/// The response record of a route's answer: `Resp`, or the record of a `Reply<Resp>`.
template <class T>
struct ReplyRecord {
    using type = T;
};
template <class T>
struct ReplyRecord<Reply<T>> {
    using type = T;
};

/// How a JSON route answers a request that its guard refuses.
class Refusal {
  public:
    /// The response record's defaults, then the end line when `end_line` (the usual refusal).
    static Refusal Defaults(bool end_line = true) { return Refusal(Body::kDefaults, {}, end_line); }
    /// `resp` encoded, then the end line when `end_line`.
    template <class Resp>
    static Refusal Record(const Resp& resp, bool end_line) {
        return Refusal(Body::kRecord, model::Encode(resp), end_line);
    }
    /// An empty body, then the end line when `end_line`.
    static Refusal NoBody(bool end_line) { return Refusal(Body::kNone, {}, end_line); }

    /// The body to send for a route whose response record is `Resp`.
    template <class Resp>
    std::string BodyFor() const {
        return body_ == Body::kDefaults ? model::Encode(Resp{}) : record_;
    }
    bool end_line() const { return end_line_; }

  private:
    enum class Body { kDefaults, kRecord, kNone };
    Refusal(Body body, std::string record, bool end_line)
        : body_(body), record_(std::move(record)), end_line_(end_line) {}

    Body body_;
    std::string record_;  ///< the encoded record of kRecord; empty for kNone
    bool end_line_;
};

/// Options of one JSON route.
template <class Req>
struct JsonOptions {
    Lines lines = Lines::kLog;
    std::string label;  ///< log label of the begin/end lines; the route name when empty
    /// Session check, declared where the route is registered; when it answers false the handler
    /// is not called and `refusal` says the answer.
    std::function<bool(const Req&)> guard;
    Refusal refusal = Refusal::Defaults();
    /// When not empty: a line printed on standard output before the begin line, wherever the
    /// begin line goes (a route that announces itself).
    std::string announce{};
};

/// The one route table shared by both listeners: exact paths, plus prefixes for paths that end
/// in "/" (only `/file/`).
class Router {
  public:
    Router(base::Log& log, base::Console& console, const base::Clock& clock);

    /// The process log (the listeners record refused requests and connections there).
    base::Log& log() const { return log_; }

    void Add(std::string path, Handler handler);
    /// Registers a handler that never blocks and returns at once (the probe route): the server may
    /// run it on the thread that read the request, without a hand-over.
    void AddQuick(std::string path, Handler handler);
    /// Registers a handler that takes over the connection of a request on exactly this path.
    void AddUpgrade(std::string path, UpgradeHandler handler);
    /// Matches a decoded path: a path with empty, "." or ".." elements is redirected to its
    /// cleaned form, a path one "/" short of a prefix route to that prefix; else the handler
    /// (or upgrade handler), or neither when no route names the path. Entries are never removed,
    /// so the pointers stay valid.
    Match Route(std::string_view path) const;

    /// Registers /veskora/<name>: begin line, lenient decode into Req, guard, call, the encoded
    /// answer with status 200, end line with whole elapsed milliseconds. `fn` takes the request
    /// (and optionally the CallContext) and returns the response record.
    template <class Req, class Fn>
    void Json(const std::string& name, Fn fn, JsonOptions<Req> options = {});

  private:
    /// Prints `announce` (when not empty) on standard output, then records the begin line.
    void BeginLine(Lines lines, std::string_view label, std::string_view announce) const;
    void EndLine(Lines lines, std::string_view label, std::chrono::steady_clock::time_point start) const;

    base::Log& log_;
    base::Console& console_;
    const base::Clock& clock_;

    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    template <class T>
    using TextMap = std::unordered_map<std::string, T, TextHash, std::equal_to<>>;
    struct Entry {
        const Handler* handler = nullptr;
        bool quick = false;
    };
    /// The table as requests read it. Adding a route replaces it whole, so that reading takes no
    /// lock: each thread keeps the last table it saw until the table's version changes.
    struct Table {
        TextMap<Entry> exact;
        TextMap<const UpgradeHandler*> upgrades;
        std::map<std::string, const Handler*, std::less<>> prefixes;
    };
    /// The current table, valid until this thread's next call.
    const Table& Current() const;
    static const Handler* FindPrefix(const Table& t, std::string_view path);
    /// Publishes a changed copy of the table; `mu_` must be held.
    template <class Change>
    void Publish(Change change);

    mutable std::mutex mu_;         // guards the members below
    std::deque<Handler> handlers_;  // never shrinks: the table points into it
    std::deque<UpgradeHandler> upgrade_handlers_;
    std::shared_ptr<const Table> table_ = std::make_shared<const Table>();
    /// Unique among every router of the process, so that a thread's kept table is never taken
    /// for another router's.
    std::atomic<std::uint64_t> version_;
};

template <class Req, class Fn>
void Router::Json(const std::string& name, Fn fn, JsonOptions<Req> options) {
    std::string label = options.label.empty() ? name : options.label;
    Add("/veskora/" + name,
        [this, fn = std::move(fn), options = std::move(options), label](const Request& http_req, Response& http_resp) {
            const auto start = clock_.Steady();
            CallContext ctx{clock_.Now(), http_req.client};
            BeginLine(options.lines, label, options.announce);
            Req req = model::Decode<Req>(http_req.body);
            using Resp = std::conditional_t<std::is_invocable_v<Fn, const Req&, const CallContext&>,
                                            std::invoke_result<Fn, const Req&, const CallContext&>,
                                            std::invoke_result<Fn, const Req&>>::type;
            const auto call = [&]() -> Resp {
                if constexpr (std::is_invocable_v<Fn, const Req&, const CallContext&>) {
                    return fn(req, ctx);
                } else {
                    return fn(req);
                }
            };
            if (options.guard && !options.guard(req)) {
                http_resp.body = options.refusal.template BodyFor<typename ReplyRecord<Resp>::type>();
                if (options.refusal.end_line()) EndLine(options.lines, label, start);
            } else if constexpr (IsReply<Resp>::value) {
                const Resp reply = call();
                if (reply.body()) http_resp.body = model::Encode(*reply.body());
                if (reply.end_line()) EndLine(options.lines, label, start);
            } else {
                http_resp.body = model::Encode(call());
                EndLine(options.lines, label, start);
            }
        });
}

}  // namespace vesk::http
