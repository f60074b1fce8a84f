/*
 * Keeps the route table, finds the handler for a path and writes the lines around a request.
 * Registration copies the table under `mu_`, changes the copy and publishes it with a new version.
 * Each reading thread keeps the table it last used and takes the lock only when the version has
 * changed. Tables hold pointers to handlers, which are stored in the router itself.
 */
#include "http/router.hpp"

#include <mutex>

#include "base/clock.hpp"
#include "base/console.hpp"
#include "base/log.hpp"
#include "http/path.hpp"

namespace vesk::http {

std::string_view Request::Header(std::string_view name) const {
    for (const auto& [k, v] : headers) {
        if (k.size() == name.size()) {
            bool same = true;
            for (size_t i = 0; i < k.size() && same; ++i) {
                // Setting bit 0x20 turns "A" (0x41) into "a" (0x61) and leaves digits and "-" as
                // they are, since they have it already.
                same = (k[i] | 0x20) == (name[i] | 0x20);
            }
            if (same) return v;
        }
    }
    return {};
}

namespace {

/// Versions of route tables, unique in the process.
std::atomic<std::uint64_t> table_versions{0};

/// True when the path is its own cleaned form (CleanPath), found without building that form.
bool IsCleanPath(std::string_view path) {
    if (path.empty() || path.front() != '/') return false;
    for (std::size_t start = 1;;) {
        const std::size_t slash = path.find('/', start);
        const std::string_view part = path.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (part == "." || part == "..") return false;
        if (slash == std::string_view::npos) return true;  // an empty last part is a trailing "/"
        if (part.empty()) return false;
        start = slash + 1;
    }
}

}  // namespace

Router::Router(base::Log& log, base::Console& console, const base::Clock& clock)
    : log_(log), console_(console), clock_(clock), version_(++table_versions) {}

template <class Change>
void Router::Publish(Change change) {
    // Must run with `mu_` held. Readers may still use the old table, so it is copied, never
    // changed in place; it goes away with its last holder.
    auto table = std::make_shared<Table>(*table_);
    change(*table);
    table_ = std::move(table);
    version_.store(++table_versions, std::memory_order_release);
}

const Router::Table& Router::Current() const {
    struct Kept {
        std::uint64_t version = 0;
        std::shared_ptr<const Table> table;
    };
    // One slot per thread serves all routers, which is why versions are unique in the process:
    // equal numbers in two routers would mix up their tables. Versions start at 1, so the initial
    // 0 forces a first load.
    thread_local Kept kept;
    if (kept.version != version_.load(std::memory_order_acquire)) {
        std::lock_guard lock(mu_);
        // Read again under the lock, so that version and table belong together even if a Publish
        // came in between. The returned reference holds until this thread calls Current again and
        // finds another version.
        kept.version = version_.load(std::memory_order_relaxed);
        kept.table = table_;
    }
    return *kept.table;
}

void Router::Add(std::string path, Handler handler) {
    std::lock_guard lock(mu_);
    // The tables keep this address, so the container must not move its elements as it grows.
    // Adding a path again replaces its table entry, but the old handler stays stored for readers
    // of older tables.
    const Handler* stored = &handlers_.emplace_back(std::move(handler));
    Publish([&](Table& t) {
        if (!path.empty() && path.back() == '/') {
            t.prefixes[std::move(path)] = stored;
        } else {
            t.exact[std::move(path)] = Entry{stored, false};
        }
    });
}

void Router::AddQuick(std::string path, Handler handler) {
    std::lock_guard lock(mu_);
    const Handler* stored = &handlers_.emplace_back(std::move(handler));
    // Stored as an exact route even when the path ends in "/".
    Publish([&](Table& t) { t.exact[std::move(path)] = Entry{stored, true}; });
}

void Router::AddUpgrade(std::string path, UpgradeHandler handler) {
    std::lock_guard lock(mu_);
    const UpgradeHandler* stored = &upgrade_handlers_.emplace_back(std::move(handler));
    Publish([&](Table& t) { t.upgrades[std::move(path)] = stored; });
}

const Handler* Router::FindPrefix(const Table& t, std::string_view path) {
    for (const auto& [prefix, handler] : t.prefixes) {
        // The first match wins, so the order of `prefixes` decides whether "/a/" or "/a/b/" serves
        // "/a/b/c".
        if (path.starts_with(prefix)) return handler;
    }
    return nullptr;
}

Match Router::Route(std::string_view path) const {
    Match match;
    if (!IsCleanPath(path)) {
        if (std::string clean = CleanPath(path); clean != path) {
            match.redirect = std::move(clean);
            return match;
        }
    }
    const Table& t = Current();
    // Upgrades are looked up first, so an upgrade route hides an exact route of the same path.
    if (auto it = t.upgrades.find(path); it != t.upgrades.end()) {
        match.upgrade = it->second;
        return match;
    }
    const auto exact = t.exact.find(path);
    if (exact == t.exact.end()) {
        // One "/" short of a prefix route: redirected there.
        for (const auto& [prefix, handler] : t.prefixes) {
            // "/a" has size 2 and the prefix "/a/" has size 3, so "/a" is redirected, unless an
            // exact route "/a" exists.
            if (prefix.size() == path.size() + 1 && prefix.starts_with(path)) {
                match.redirect = prefix;
                return match;
            }
        }
    } else {
        match.handler = exact->second.handler;
        match.quick = exact->second.quick;
        return match;
    }
    // The handler is null when no prefix fits.
    match.handler = FindPrefix(t, path);
    return match;
}

namespace {
void Record(Lines lines, base::Log& log, base::Console& console, const std::string& text) {
    if (lines == Lines::kLog) {
        log.Info(text);
    } else if (lines == Lines::kStdout) {
        console.Println(text);
    }
}
}  // namespace

void Router::BeginLine(Lines lines, std::string_view label, std::string_view announce) const {
    // The announcement is printed even when `lines` is kNone.
    if (!announce.empty()) console_.Println(announce);
    if (lines == Lines::kNone) return;
    Record(lines, log_, console_, std::string(label) + " recv req begin " + base::FormatLocalDateTime(clock_.Now()));
}

void Router::EndLine(Lines lines, std::string_view label, std::chrono::steady_clock::time_point start) const {
    if (lines == Lines::kNone) return;
    // `start` must come from the same steady clock. Whole milliseconds are kept: 1999999 ns gives
    // 1.
    const auto ms = std::chrono::duration_cast<std::chrono::nanoseconds>(clock_.Steady() - start).count() / 1000000;
    Record(lines, log_, console_, std::string(label) + " recv req end, use time: " + std::to_string(ms) + " ms");
}

}  // namespace vesk::http
