/*
 * Answers two questions about a login name from fixed in-memory maps: which cloud account limits
 * it, and whether its time has run out. Names are matched byte for byte, and a name that is not
 * listed is neither limited nor expiring.
 */
#include "shared/accounts.hpp"

#include "base/clock.hpp"
#include "base/config.hpp"
#include "shared/display.hpp"

namespace vesk::shared {

SpeUsers SpeUsers::FromSettings(const base::Settings& settings) {
    SpeUsers t;
    t.cloud_ = {
        {"320009", settings.cloud_320009},
        {"198688", settings.cloud_198688},
        {"VO_acount", "VO_acount"},
        {"320010", "320010"},
    };
    return t;
}

std::optional<std::string> SpeUsers::CloudAccount(std::string_view login) const {
    const auto it = cloud_.find(login);
    if (it == cloud_.end()) return std::nullopt;
    return it->second;
}

OverdueAccounts OverdueAccounts::BuiltIn() {
    OverdueAccounts t;
    t.expiry_ = {{"320010", "2025-12-01 00:00:00"}};
    return t;
}

std::optional<std::string> OverdueAccounts::ExpiresAt(std::string_view login) const {
    const auto it = expiry_.find(login);
    if (it == expiry_.end()) return std::nullopt;
    return it->second;
}

bool OverdueAccounts::Expired(std::string_view login, const base::Clock& clock) const {
    const auto expiry = ExpiresAt(login);
    // The moment of expiry itself still passes. An expiry text that Convert2Time cannot read
    // becomes kZeroTime, which makes the account count as expired.
    return expiry && clock.Now() > Convert2Time(*expiry);
}

}  // namespace vesk::shared
