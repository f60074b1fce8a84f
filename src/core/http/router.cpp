/*
 * Maps a request path to a handler, an upgrade handler or a redirect, and writes the begin and end
 * lines around a request. Registration fills maps that lookups read under the same lock, held
 * shared. Lookups hand out pointers into those maps that are used after the lock is released, so
 * an entry must stay in place while a request may still use it.
 */
#include "core/http/router.hpp"

#include <mutex>

#include "core/clock.hpp"
#include "core/console.hpp"
#include "core/http/path.hpp"
#include "core/log.hpp"

namespace vesk::core::http {

std::string_view Request::Header(std::string_view name) const {
    for (const auto& [k, v] : headers) {
        if (k.size() == name.size()) {
            bool same = true;
            for (size_t i = 0; i < k.size() && same; ++i) {
                // Setting bit 0x20 folds ASCII case: 'H' (0x48) and 'h' (0x68) both give 0x68.
                same = (k[i] | 0x20) == (name[i] | 0x20);
            }
            if (same) return v;
        }
    }
    // An absent header looks the same as one with an empty value.
    return {};
}

void Router::Add(std::string path, Handler handler) {
    std::unique_lock lock(mu_);
    if (!path.empty() && path.back() == '/') {
        prefixes_[std::move(path)] = std::move(handler);
    } else {
        exact_[std::move(path)] = std::move(handler);
    }
}

void Router::AddQuick(std::string path, Handler handler) {
    {
        // The lock ends with this block because Add takes mu_ itself and would otherwise deadlock.
        std::unique_lock lock(mu_);
        quick_[path] = true;
    }
    Add(std::move(path), std::move(handler));
}

void Router::AddUpgrade(std::string path, UpgradeHandler handler) {
    std::unique_lock lock(mu_);
    upgrades_[std::move(path)] = std::move(handler);
}

const Handler* Router::Find(std::string_view path) const {
    std::shared_lock lock(mu_);
    if (auto it = exact_.find(std::string(path)); it != exact_.end()) return &it->second;
    // An exact path wins; otherwise the first matching prefix in map order does.
    for (const auto& [prefix, handler] : prefixes_) {
        if (path.starts_with(prefix)) return &handler;
    }
    return nullptr;
}

Match Router::Route(std::string_view path) const {
    Match match;
    if (std::string clean = CleanPath(path); clean != path) {
        match.redirect = std::move(clean);
        return match;
    }
    {
        std::shared_lock lock(mu_);
        if (auto it = upgrades_.find(std::string(path)); it != upgrades_.end()) {
            match.upgrade = &it->second;
            return match;
        }
        // With "/docs/" registered and no exact "/docs", a request for "/docs" is redirected to
        // "/docs/".
        if (auto it = prefixes_.find(std::string(path) + "/");
            it != prefixes_.end() && !exact_.contains(std::string(path))) {
            match.redirect = it->first;
            return match;
        }
    }
    match.handler = Find(path);
    if (match.handler) {
        std::shared_lock lock(mu_);
        // Looks up the request's own path, so "/docs/a" served through "/docs/" is not quick
        // unless marked itself.
        match.quick = quick_.contains(std::string(path));
    }
    return match;
}

namespace {
void Record(Lines lines, Log& log, Console& console, const std::string& text) {
    if (lines == Lines::kLog) {
        log.Info(text);
    } else if (lines == Lines::kStdout) {
        console.Println(text);
    }
}
}  // namespace

void Router::BeginLine(Lines lines, std::string_view label) const {
    if (lines == Lines::kNone) return;
    Record(lines, log_, console_, std::string(label) + " recv req begin " + FormatLocalDateTime(clock_.Now()));
}

void Router::EndLine(Lines lines, std::string_view label, std::chrono::steady_clock::time_point start) const {
    if (lines == Lines::kNone) return;
    // Division drops the fraction: 1999999 ns is reported as 1 ms.
    const auto ms = std::chrono::duration_cast<std::chrono::nanoseconds>(clock_.Steady() - start).count() / 1000000;
    Record(lines, log_, console_, std::string(label) + " recv req end, use time: " + std::to_string(ms) + " ms");
}

}  // namespace vesk::core::http
