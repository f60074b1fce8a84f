#pragma once
// Stored passwords: argon2id hashes in libsodium's string form. Rows written before hashing was
// introduced still hold the clear text, and older hashes were made with other parameters; login
// accepts both once and rewrites them with a hash of the current parameters.
#include <cstddef>
#include <string>
#include <string_view>

namespace vesk::users {

/// The outcome of comparing a typed password with the stored one.
enum class PasswordMatch {
    kWrong,
    kHashed,    ///< matched a stored hash of the current parameters
    kOutdated,  ///< matched a stored hash of other parameters: the row should be rewritten
    kClear,     ///< matched a legacy clear-text value: the row should be rewritten with a hash
};

/// argon2id parameters of new hashes: 19 MiB of memory, 2 passes, one lane.
inline constexpr std::size_t kHashMemoryBytes = std::size_t{19} << 20;
inline constexpr unsigned long long kHashPasses = 2;

/// Hashes (and verifications) of the current parameters that may run at once: max(2, cores / 2).
/// The others wait their turn, so that a burst of logins cannot take every core or much memory.
std::size_t PasswordHashSlots();
/// The slots a verification of the stored hash takes: one per 19 MiB of its memory parameter
/// (an older 64 MiB hash takes four), at most all of them.
std::size_t HashSlotsFor(std::string_view stored);

/// An argon2id hash of the password with the current parameters, in libsodium's string form.
/// Throws std::runtime_error when the hash cannot be computed (out of memory).
std::string HashPassword(std::string_view password);

/// True when the stored value is a password hash rather than a legacy clear text.
bool IsPasswordHash(std::string_view stored);

/// Compares in time that does not depend on the content: a hash is verified, a clear text is
/// compared through fixed-size digests.
PasswordMatch VerifyPassword(std::string_view typed, std::string_view stored);

/// True when a match means that the stored value should be replaced by a new hash.
inline bool NeedsRewrite(PasswordMatch match) {
    return match == PasswordMatch::kOutdated || match == PasswordMatch::kClear;
}

/// Verifies the typed password against a fixed hash of the current parameters and discards the
/// outcome: a name without an account takes as long to refuse as a wrong password does, so the
/// time of an answer does not tell who has an account.
void VerifyAgainstDummy(std::string_view typed);

}  // namespace vesk::users
