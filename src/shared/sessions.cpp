/*
 * Keeps login sessions in memory and decides whether a request's user may act. Put stores a
 * record, Refresh moves its times on, and the online checks go through OnlineSnapshot, which
 * copies the fields under the record's lock and tests the refresh time but not the expiry. Find
 * returns a shared pointer, so a record replaced meanwhile stays valid for its reader. The timings
 * and the name comparison are read without the table lock, so SetTimings and Reset must run before
 * requests are served.
 */
#include "shared/sessions.hpp"

#include <sodium.h>

#include <array>
#include <mutex>
#include <stdexcept>

namespace vesk::shared {

void EnsureSodium() {
    // The static is set once even when threads race here, and a failed start is remembered, so
    // later calls throw too. sodium_init gives 1 when already initialised, which also passes.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("libsodium could not be initialised");
}

std::shared_ptr<VeskUserStat> Sessions::Find(std::string_view username) const {
    const std::string key = names_.Key(username);
    std::shared_lock lock(mu_);
    if (auto it = map_.find(key); it != map_.end()) return it->second;
    // An alias holds a key, not a record, so it keeps finding the account's session after a later
    // Put replaces it.
    if (auto alias = aliases_.find(username); alias != aliases_.end()) {
        if (auto it = map_.find(alias->second); it != map_.end()) return it->second;
    }
    return nullptr;
}

void Sessions::Put(std::shared_ptr<VeskUserStat> stat, std::string_view login_name) {
    std::string key = names_.Key(stat->Username);
    const bool alias = !login_name.empty() && names_.Key(login_name) != key;
    std::unique_lock lock(mu_);
    if (alias) aliases_.insert_or_assign(std::string(login_name), key);
    // Replacing the record retires the previous token: checks that look the user up from now on
    // compare with the new one.
    map_[std::move(key)] = std::move(stat);
}

void Sessions::SetTimings(int refresh_span, std::chrono::seconds expire_time_span) {
    std::unique_lock lock(mu_);
    refresh_span_ = refresh_span;
    expire_time_span_ = expire_time_span;
}

void Sessions::Reset(db::NameComparison names) {
    std::unique_lock lock(mu_);
    map_.clear();
    aliases_.clear();
    names_ = std::move(names);
}

std::optional<std::string> Sessions::LiveToken(std::string_view username, base::SysTime now) const {
    const auto stat = Find(username);
    if (!stat) return std::nullopt;
    std::shared_lock lock(stat->lck_);
    // Whole seconds count: with a span of 5, a refresh 5.9 s ago is live and one 6 s ago is not.
    // The instant of ExpireTime itself is already too late.
    if (!(now < stat->ExpireTime) || WholeSecondsSince(stat->RefreshTime, now) > refresh_span_) return std::nullopt;
    return stat->Uuid;
}

bool Sessions::Refresh(std::string_view username, std::string_view uuid, base::SysTime now) const {
    const auto stat = Find(username);
    if (!stat) return false;
    std::unique_lock lock(stat->lck_);
    if (!SecretEquals(stat->Uuid, uuid)) return false;
    // The refresh span plays no part here: with the default timings, a session silent for 20 s
    // fails the online checks yet can still be renewed before its 25 s run out.
    if (!(now < stat->ExpireTime)) return false;
    stat->RefreshTime = now;
    stat->ExpireTime = now + expire_time_span_;
    return true;
}

bool Sessions::OnlineSnapshot(std::string_view username, base::SysTime now, Snapshot& out) const {
    const auto stat = Find(username);
    if (!stat) return false;
    {
        std::shared_lock lock(stat->lck_);
        out.refresh = stat->RefreshTime;
        out.uuid = stat->Uuid;
        out.role = stat->UserRole;
    }
    return WholeSecondsSince(out.refresh, now) <= refresh_span_ + 1;
}

bool Sessions::UserIfOnline(std::string_view username, base::SysTime now) const {
    Snapshot snap;
    return OnlineSnapshot(username, now, snap);
}

bool Sessions::UserTokenOnline(std::string_view username, std::string_view uuid, base::SysTime now) const {
    Snapshot snap;
    return OnlineSnapshot(username, now, snap) && SecretEquals(snap.uuid, uuid);
}

bool Sessions::SysUserOnline(std::string_view username, std::string_view uuid, base::SysTime now) const {
    Snapshot snap;
    return OnlineSnapshot(username, now, snap) && snap.role == kRoleSysAdmin && SecretEquals(snap.uuid, uuid);
}

bool Sessions::AuthUserOnline(std::string_view username, std::string_view uuid, base::SysTime now) const {
    Snapshot snap;
    return OnlineSnapshot(username, now, snap) && (snap.role == kRoleSysAdmin || snap.role == kRoleAuthAdmin) &&
           SecretEquals(snap.uuid, uuid);
}

void UserLevels::Fill() {
    levels_ = {
        {"系统管理员", 0}, {"部门经理", 1},   {"区域经理", 1}, {"项目组长", 1}, {"授权管理员", 2},
        {"审核专员", 3},   {"区域工程师", 3}, {"部门成员", 3}, {"项目成员", 3}, {"访客", 4},
    };
}

int UserLevels::Level(std::string_view role) const {
    auto it = levels_.find(role);
    // Unknown roles must not fall back to 0, which is the system administrator's level.
    return it == levels_.end() ? -1 : it->second;
}

long long WholeSecondsSince(base::SysTime from, base::SysTime now) {
    return std::chrono::duration_cast<std::chrono::seconds>(now - from).count();
}

bool SecretEquals(std::string_view a, std::string_view b) {
    EnsureSodium();
    // Digests of equal length let the comparison run in constant time whatever the lengths.
    std::array<unsigned char, crypto_generichash_BYTES> da{}, db{};
    crypto_generichash(da.data(), da.size(), reinterpret_cast<const unsigned char*>(a.data()), a.size(), nullptr, 0);
    crypto_generichash(db.data(), db.size(), reinterpret_cast<const unsigned char*>(b.data()), b.size(), nullptr, 0);
    return sodium_memcmp(da.data(), db.data(), da.size()) == 0;
}

std::string GetUuid() {
    EnsureSodium();
    std::array<unsigned char, 16> b{};
    randombytes_buf(b.data(), b.size());
    // Sets the version and variant bits: byte 6 keeps its low half under a 4 (0xa7 becomes 0x47),
    // and byte 8 starts with binary 10 (0xf3 becomes 0xb3).
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (size_t i = 0; i < b.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += kHex[b[i] >> 4];
        out += kHex[b[i] & 0x0f];
    }
    return out;
}

}  // namespace vesk::shared
