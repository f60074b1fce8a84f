#pragma once
// In-memory user sessions, role levels and the session checks that routes run before they act.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "base/clock.hpp"
#include "db/name_comparison.hpp"

namespace vesk::shared {

/// One live session. Only ever kept in memory; each record carries its own lock, which only
/// Sessions takes: a record is filled completely before Put and read through Sessions after.
struct VeskUserStat {
    std::string Uuid;      ///< the session token, a version-4 UUID in its 36-character form
    std::string Username;  ///< the user name exactly as the login request gave it
    std::int32_t State = 0;
    base::SysTime RefreshTime;  ///< the login or the last renewal
    base::SysTime ExpireTime;   ///< RefreshTime plus the expiry span
    std::string UserRole;       ///< the account's role name at login

  private:
    friend class Sessions;
    mutable std::shared_mutex lck_;
};

/// veskUserStatMap: user name to its session record, guarded by veskUserStatMaplck. Entries are
/// replaced by login and never removed. The table lock is always released before a record's
/// lock is taken. A name finds its session as the accounts table compares its user names
/// (db::NameComparison, set by Reset): on SQL Server under a case-insensitive collation "ADMIN"
/// and "admin " are one session, under a case-sensitive one "Casey" and "casey" are two; on
/// SQLite, and until Reset sets a comparison, names match byte for byte. A name that a login was
/// made with also finds the session of the account that login found.
class Sessions {
  public:
    /// Sets the session timings (start-up): a session is live while refreshed within `refresh_span`
    /// seconds, and expires `expire_time_span` after its login or last renewal.
    void SetTimings(int refresh_span, std::chrono::seconds expire_time_span);
    /// Empties the table and sets how user names compare (start-up).
    void Reset(db::NameComparison names);

    /// Login treats a session as live while at most this many whole seconds passed since its
    /// last refresh; the checks allow one second more.
    int RefreshSpan() const { return refresh_span_; }
    /// A session expires this long after its login or last renewal.
    std::chrono::seconds ExpireTimeSpan() const { return expire_time_span_; }

    /// The record of a user name, or null.
    std::shared_ptr<VeskUserStat> Find(std::string_view username) const;
    /// Stores a completely filled record as the entry of its user name, which every matching name
    /// finds, replacing any record there. `login_name`, the name as the login request typed it,
    /// finds the entry too when the comparison's key tells it apart from the record's name (a
    /// name the database equated in a way the key does not).
    void Put(std::shared_ptr<VeskUserStat> stat, std::string_view login_name = {});
    /// The token of the session of `username` when login finds it live at `now`: not expired, and
    /// at most RefreshSpan() whole seconds passed since its refresh. Nothing otherwise.
    std::optional<std::string> LiveToken(std::string_view username, base::SysTime now) const;
    /// Renews the session of `username` when `uuid` is its token and it has not expired.
    bool Refresh(std::string_view username, std::string_view uuid, base::SysTime now) const;

    /// checkUserIfOnline: a session exists and at most 6 whole seconds passed since its refresh.
    bool UserIfOnline(std::string_view username, base::SysTime now) const;
    /// checkUserTokenOnline: as UserIfOnline, and `uuid` is the session's token.
    bool UserTokenOnline(std::string_view username, std::string_view uuid, base::SysTime now) const;
    /// checkIsSysUserOnline: online, token matches, role is the system administrator.
    bool SysUserOnline(std::string_view username, std::string_view uuid, base::SysTime now) const;
    /// checkIsAuthUserOnline: as SysUserOnline, or the role is the authorization administrator.
    bool AuthUserOnline(std::string_view username, std::string_view uuid, base::SysTime now) const;

  private:
    struct Snapshot {
        base::SysTime refresh;
        std::string uuid;
        std::string role;
    };
    /// A copy of the record's fields when the user has a session seen online at `now`.
    bool OnlineSnapshot(std::string_view username, base::SysTime now, Snapshot& out) const;

    int refresh_span_ = 5;
    std::chrono::seconds expire_time_span_{25};
    db::NameComparison names_;
    mutable std::shared_mutex mu_;  // veskUserStatMaplck
    std::map<std::string, std::shared_ptr<VeskUserStat>, std::less<>> map_;
    /// Exact login names to the key of the account's entry they found.
    std::map<std::string, std::string, std::less<>> aliases_;
};

/// userLevelMap: role name to permission level; filled once at start-up, read without a lock.
class UserLevels {
  public:
    void Fill();
    /// getUserLevel: the level of a role name, -1 for an unknown one.
    int Level(std::string_view role) const;

  private:
    std::map<std::string, int, std::less<>> levels_;
};

/// Role names the session checks and login compare against.
inline constexpr std::string_view kRoleSysAdmin = "系统管理员";
inline constexpr std::string_view kRoleAuthAdmin = "授权管理员";
inline constexpr std::string_view kRoleVisitor = "访客";

/// Whole seconds from `from` to `now`, the fraction cut off.
long long WholeSecondsSince(base::SysTime from, base::SysTime now);

/// Equality of two secrets in time that does not depend on where they differ.
bool SecretEquals(std::string_view a, std::string_view b);

/// Initialises libsodium once; throws std::runtime_error when it cannot be.
void EnsureSodium();

/// getUuid: a new version-4 UUID from a cryptographically secure source, lowercase 8-4-4-4-12.
std::string GetUuid();

}  // namespace vesk::shared
