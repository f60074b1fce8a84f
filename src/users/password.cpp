#include "users/password.hpp"

#include <sodium.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>

#include "shared/sessions.hpp"
#include "users/hash_slots.hpp"

namespace vesk::users {

namespace {

/// The hashing slots of the process.
HashSlots& Slots() {
    static HashSlots slots(PasswordHashSlots());
    return slots;
}

/// The salt and digest of a stand-in hash: 16 and 32 zero bytes in the hash's base64.
constexpr const char kStandInSaltAndDigest[] = "AAAAAAAAAAAAAAAAAAAAAA$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";

/// The parameters of new hashes, as HashParameters gives them.
const std::string& CurrentParameters() {
    static const std::string current =
        "$argon2id$v=19$m=" + std::to_string(kHashMemoryBytes / 1024) + ",t=" + std::to_string(kHashPasses) + ",p=1$";
    return current;
}

std::string HashWithSlot(std::string_view password, std::string_view client) {
    shared::EnsureSodium();
    char out[crypto_pwhash_STRBYTES];
    int rc = 0;
    {
        HashSlotLease slot(Slots(), 1, client);
        rc = crypto_pwhash_str(out, password.data(), password.size(), kHashPasses, kHashMemoryBytes);
    }
    if (rc != 0) throw std::runtime_error("password hash failed");
    return out;
}

}  // namespace

std::size_t PasswordHashSlots() { return std::max<std::size_t>(2, std::thread::hardware_concurrency() / 2); }

std::size_t HashSlotsFor(std::string_view stored) {
    const auto at = stored.find("$m=");
    std::size_t kib = 0;
    if (at != std::string_view::npos) {
        const char* begin = stored.data() + at + 3;
        std::from_chars(begin, stored.data() + stored.size(), kib);
    }
    const std::size_t per_slot = kHashMemoryBytes / 1024;
    const std::size_t slots = kib == 0 ? 1 : kib / per_slot + (kib % per_slot != 0 ? 1 : 0);
    return std::clamp<std::size_t>(slots, 1, PasswordHashSlots());
}

std::string HashPassword(std::string_view password, std::string_view client) { return HashWithSlot(password, client); }

bool IsPasswordHash(std::string_view stored) { return stored.starts_with("$argon2"); }

namespace {

/// Compares the typed password with a stored value; the caller holds the hashing slots it needs.
PasswordMatch Compare(std::string_view typed, std::string_view stored) {
    if (!IsPasswordHash(stored)) {
        return shared::SecretEquals(typed, stored) ? PasswordMatch::kClear : PasswordMatch::kWrong;
    }
    shared::EnsureSodium();
    const std::string hash(stored);
    if (crypto_pwhash_str_verify(hash.c_str(), typed.data(), typed.size()) != 0) return PasswordMatch::kWrong;
    return crypto_pwhash_str_needs_rehash(hash.c_str(), kHashPasses, kHashMemoryBytes) == 0 ? PasswordMatch::kHashed
                                                                                            : PasswordMatch::kOutdated;
}

/// Compares with `stored`, then verifies each of `stand_ins`, one after another under the hashing
/// slots of the largest of them: that is all the memory they take at once, and a check waits for
/// slots only once, not behind every other waiting check again for each hash.
PasswordMatch CompareAll(std::string_view typed, std::string_view stored, const std::vector<std::string>& stand_ins,
                         std::string_view client) {
    std::size_t slots = IsPasswordHash(stored) ? HashSlotsFor(stored) : 0;
    for (const auto& stand_in : stand_ins) slots = std::max(slots, HashSlotsFor(stand_in));
    std::optional<HashSlotLease> held;
    if (slots > 0) held.emplace(Slots(), slots, client);
    const PasswordMatch match = Compare(typed, stored);
    for (const auto& stand_in : stand_ins) (void)Compare(typed, stand_in);
    return match;
}

}  // namespace

PasswordMatch VerifyPassword(std::string_view typed, std::string_view stored) {
    return CompareAll(typed, stored, {}, {});
}

std::optional<std::string> HashParameters(std::string_view stored) {
    if (!IsPasswordHash(stored)) return std::nullopt;
    shared::EnsureSodium();
    const std::string hash(stored);
    if (crypto_pwhash_str_needs_rehash(hash.c_str(), kHashPasses, kHashMemoryBytes) == -1) return std::nullopt;
    // What libsodium reads has the form $<algorithm>$v=<n>$m=<n>,t=<n>,p=<n>$<salt>$<digest>.
    return hash.substr(0, hash.find('$', hash.find("$m=") + 1) + 1);
}

std::vector<std::string> OtherHashParameters(const std::vector<std::string>& stored) {
    std::set<std::string> sets;
    for (const auto& value : stored) {
        if (auto params = HashParameters(value); params && *params != CurrentParameters()) sets.insert(*params);
    }
    return {sets.begin(), sets.end()};
}

std::vector<std::string> StandIns(std::string_view stored, const std::vector<std::string>& other) {
    const auto own = HashParameters(stored);
    std::vector<std::string> stand_ins;
    auto add = [&](const std::string& params) {
        if (params != own) stand_ins.push_back(params + kStandInSaltAndDigest);
    };
    add(CurrentParameters());
    for (const auto& params : other) add(params);
    return stand_ins;
}

PasswordMatch CheckPassword(std::string_view typed, std::string_view stored, const std::vector<std::string>& other,
                            std::string_view client) {
    return CompareAll(typed, stored, StandIns(stored, other), client);
}

void VerifyAgainstDummy(std::string_view typed, const std::vector<std::string>& other, std::string_view client) {
    (void)CompareAll(typed, {}, StandIns({}, other), client);
}

}  // namespace vesk::users
