#pragma once
// Built-in account tables, filled once at start-up and read without a lock afterwards.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vesk::base {
class Clock;
struct Settings;
}  // namespace vesk::base

namespace vesk::shared {

/// spe_user: restricted login names and the one cloud account whose wells and records each of
/// them may see. A user who is not here is not restricted.
class SpeUsers {
  public:
    /// The built-in table; the cloud accounts of "320009" and "198688" come from the settings.
    static SpeUsers FromSettings(const base::Settings& settings);

    /// The cloud account that limits what `login` sees, or nothing for an unrestricted user.
    std::optional<std::string> CloudAccount(std::string_view login) const;

  private:
    std::map<std::string, std::string, std::less<>> cloud_;
};

/// Overdue_account: login names that may not log in after a local date-time, kept as text of
/// the form "2025-12-01 00:00:00".
class OverdueAccounts {
  public:
    static OverdueAccounts BuiltIn();

    /// The expiry date-time text of `login`, or nothing when the account does not expire.
    std::optional<std::string> ExpiresAt(std::string_view login) const;

    /// True when `login` expires and the clock's present time lies after its expiry date-time;
    /// the clock is read only for an account that expires.
    bool Expired(std::string_view login, const base::Clock& clock) const;

  private:
    std::map<std::string, std::string, std::less<>> expiry_;
};

}  // namespace vesk::shared
