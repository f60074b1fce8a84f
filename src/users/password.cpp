#include "users/password.hpp"

#include <sodium.h>

#include <algorithm>
#include <semaphore>
#include <stdexcept>
#include <thread>

#include "core/sessions.hpp"

namespace vesk::users {

namespace {

/// Holds one of the hashing slots for its lifetime.
class HashSlot {
  public:
    HashSlot() { Slots().acquire(); }
    ~HashSlot() { Slots().release(); }
    HashSlot(const HashSlot&) = delete;
    HashSlot& operator=(const HashSlot&) = delete;

  private:
    static std::counting_semaphore<>& Slots() {
        static std::counting_semaphore<> slots(static_cast<std::ptrdiff_t>(PasswordHashSlots()));
        return slots;
    }
};

std::string HashWithSlot(std::string_view password) {
    core::EnsureSodium();
    char out[crypto_pwhash_STRBYTES];
    int rc = 0;
    {
        HashSlot slot;
        rc = crypto_pwhash_str(out, password.data(), password.size(), kHashPasses, kHashMemoryBytes);
    }
    if (rc != 0) throw std::runtime_error("password hash failed");
    return out;
}

}  // namespace

std::size_t PasswordHashSlots() { return std::max<std::size_t>(2, std::thread::hardware_concurrency() / 2); }

std::string HashPassword(std::string_view password) { return HashWithSlot(password); }

bool IsPasswordHash(std::string_view stored) { return stored.starts_with("$argon2"); }

PasswordMatch VerifyPassword(std::string_view typed, std::string_view stored) {
    if (IsPasswordHash(stored)) {
        core::EnsureSodium();
        const std::string hash(stored);
        int rc = 0;
        {
            HashSlot slot;
            rc = crypto_pwhash_str_verify(hash.c_str(), typed.data(), typed.size());
        }
        if (rc != 0) return PasswordMatch::kWrong;
        return crypto_pwhash_str_needs_rehash(hash.c_str(), kHashPasses, kHashMemoryBytes) == 0
                   ? PasswordMatch::kHashed
                   : PasswordMatch::kOutdated;
    }
    return core::SecretEquals(typed, stored) ? PasswordMatch::kClear : PasswordMatch::kWrong;
}

void VerifyAgainstDummy(std::string_view typed) {
    // A hash of a random password that nobody knows, made once with the current parameters.
    static const std::string dummy = [] {
        core::EnsureSodium();
        unsigned char secret[24];
        randombytes_buf(secret, sizeof secret);
        return HashWithSlot(std::string_view(reinterpret_cast<const char*>(secret), sizeof secret));
    }();
    (void)VerifyPassword(typed, dummy);
}

}  // namespace vesk::users
