#include "users/password.hpp"

#include <sodium.h>

#include <stdexcept>

#include "core/sessions.hpp"

namespace vesk::users {

std::string HashPassword(std::string_view password) {
    core::EnsureSodium();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        throw std::runtime_error("password hash failed");
    }
    return out;
}

bool IsPasswordHash(std::string_view stored) { return stored.starts_with("$argon2"); }

PasswordMatch VerifyPassword(std::string_view typed, std::string_view stored) {
    if (IsPasswordHash(stored)) {
        core::EnsureSodium();
        const std::string hash(stored);
        return crypto_pwhash_str_verify(hash.c_str(), typed.data(), typed.size()) == 0 ? PasswordMatch::kHashed
                                                                                       : PasswordMatch::kWrong;
    }
    return core::SecretEquals(typed, stored) ? PasswordMatch::kClear : PasswordMatch::kWrong;
}

}  // namespace vesk::users
