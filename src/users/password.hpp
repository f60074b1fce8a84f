#pragma once
// Stored passwords: argon2id hashes in libsodium's string form. Rows written before hashing was
// introduced still hold the clear text, and older hashes were made with other parameters; login
// accepts both once and rewrites them with a hash of the current parameters. Until then every
// check also pays for a hash of each other parameter set still stored, so that no answer comes
// sooner for one kind of account, or for a name without one. Hashes take slots of a shared cap
// (HashSlots), in turns of the client address that asks.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
/// The others wait their turn, so that a burst of logins cannot take every core or much memory;
/// the turns go round the client addresses with waiting hashes (HashSlots).
std::size_t PasswordHashSlots();
/// The slots a verification of the stored hash takes: one per 19 MiB of its memory parameter
/// (an older 64 MiB hash takes four), at most all of them.
std::size_t HashSlotsFor(std::string_view stored);

/// An argon2id hash of the password with the current parameters, in libsodium's string form,
/// computed in the hashing turn of `client` (the address of the client that asks).
/// Throws std::runtime_error when the hash cannot be computed (out of memory).
std::string HashPassword(std::string_view password, std::string_view client);

/// True when the stored value is a password hash rather than a legacy clear text.
bool IsPasswordHash(std::string_view stored);

/// Compares in time that does not depend on the content: a hash is verified, a clear text is
/// compared through fixed-size digests. Takes the hashing turn of no particular client.
PasswordMatch VerifyPassword(std::string_view typed, std::string_view stored);

/// True when a match means that the stored value should be replaced by a new hash.
inline bool NeedsRewrite(PasswordMatch match) {
    return match == PasswordMatch::kOutdated || match == PasswordMatch::kClear;
}

/// The part of a stored hash that sets what verifying it costs, up to its salt (as
/// "$argon2id$v=19$m=65536,t=2,p=1$"); nothing for a legacy clear text or for a value that cannot
/// be verified at all (libsodium refuses it before any work).
std::optional<std::string> HashParameters(std::string_view stored);

/// The parameter sets of the `stored` values other than those of new hashes, each once, sorted.
std::vector<std::string> OtherHashParameters(const std::vector<std::string>& stored);

/// The hashes that a check of `stored` verifies beside it: a stand-in for each parameter set in
/// use (those of new hashes, and `other`, the other sets among the stored hashes) but the one of
/// `stored` itself. A stand-in has a fixed salt and digest: what it would match is never looked at.
std::vector<std::string> StandIns(std::string_view stored, const std::vector<std::string>& other);

/// Compares as VerifyPassword does, then verifies the stand-ins of `stored`: every check computes
/// one hash of each parameter set in use, whichever value it met (a hash of any of the sets, a
/// legacy clear text, a value that cannot be verified), so its time does not tell them apart.
/// The hashes run one after another under the hashing slots of the largest, taken in the turn of
/// `client`, the address of the client that asks.
PasswordMatch CheckPassword(std::string_view typed, std::string_view stored, const std::vector<std::string>& other,
                            std::string_view client);

/// For a name without an account: verifies a stand-in of each parameter set in use (as
/// CheckPassword does) and discards the outcome, so the refusal takes as long as a wrong
/// password's and the time of an answer does not tell who has an account.
void VerifyAgainstDummy(std::string_view typed, const std::vector<std::string>& other, std::string_view client);

}  // namespace vesk::users
