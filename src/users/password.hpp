#pragma once
// Stored passwords: argon2id hashes in libsodium's string form. Rows written before hashing was
// introduced still hold the clear text; login accepts them once and rewrites them hashed.
#include <string>
#include <string_view>

namespace vesk::users {

/// The outcome of comparing a typed password with the stored one.
enum class PasswordMatch {
    kWrong,
    kHashed,  ///< matched a stored hash
    kClear,   ///< matched a legacy clear-text value: the row should be rewritten with a hash
};

/// An argon2id hash of the password (interactive limits) in libsodium's string form.
/// Throws std::runtime_error when the hash cannot be computed (out of memory).
std::string HashPassword(std::string_view password);

/// True when the stored value is a password hash rather than a legacy clear text.
bool IsPasswordHash(std::string_view stored);

/// Compares in time that does not depend on the content: a hash is verified, a clear text is
/// compared through fixed-size digests.
PasswordMatch VerifyPassword(std::string_view typed, std::string_view stored);

}  // namespace vesk::users
