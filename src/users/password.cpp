#include "users/password.hpp"

#include <sodium.h>

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>

#include "shared/sessions.hpp"

namespace vesk::users {

namespace {

/// The hashing slots, taken in the order they were asked for: a hash that needs several waits
/// until that many are free, and those asked for later wait behind it.
class HashSlots {
  public:
    static HashSlots& Instance() {
        static HashSlots slots(PasswordHashSlots());
        return slots;
    }

    void Acquire(std::size_t count) {
        std::unique_lock lock(mu_);
        Waiter me{count, {}};
        queue_.push_back(&me);
        me.cv.wait(lock, [&] { return queue_.front() == &me && free_ >= count; });
        queue_.pop_front();
        free_ -= count;
        if (!queue_.empty()) queue_.front()->cv.notify_one();
    }

    void Release(std::size_t count) {
        std::lock_guard lock(mu_);
        free_ += count;
        if (!queue_.empty()) queue_.front()->cv.notify_one();
    }

  private:
    struct Waiter {
        std::size_t count;
        std::condition_variable cv;
    };
    explicit HashSlots(std::size_t total) : free_(total) {}

    std::mutex mu_;
    std::size_t free_;
    std::deque<Waiter*> queue_;
};

/// Holds hashing slots for its lifetime.
class HashSlot {
  public:
    explicit HashSlot(std::size_t count = 1) : count_(count) { HashSlots::Instance().Acquire(count_); }
    ~HashSlot() { HashSlots::Instance().Release(count_); }
    HashSlot(const HashSlot&) = delete;
    HashSlot& operator=(const HashSlot&) = delete;

  private:
    std::size_t count_;
};

/// The salt and digest of a stand-in hash: 16 and 32 zero bytes in the hash's base64.
constexpr const char kStandInSaltAndDigest[] = "AAAAAAAAAAAAAAAAAAAAAA$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";

/// The parameters of new hashes, as HashParameters gives them.
const std::string& CurrentParameters() {
    static const std::string current =
        "$argon2id$v=19$m=" + std::to_string(kHashMemoryBytes / 1024) + ",t=" + std::to_string(kHashPasses) + ",p=1$";
    return current;
}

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

std::string HashPassword(std::string_view password) { return HashWithSlot(password); }

bool IsPasswordHash(std::string_view stored) { return stored.starts_with("$argon2"); }

namespace {

/// Compares the typed password with a stored value; the caller holds the hashing slots it needs.
PasswordMatch Compare(std::string_view typed, std::string_view stored) {
    if (!IsPasswordHash(stored)) {
        return core::SecretEquals(typed, stored) ? PasswordMatch::kClear : PasswordMatch::kWrong;
    }
    core::EnsureSodium();
    const std::string hash(stored);
    if (crypto_pwhash_str_verify(hash.c_str(), typed.data(), typed.size()) != 0) return PasswordMatch::kWrong;
    return crypto_pwhash_str_needs_rehash(hash.c_str(), kHashPasses, kHashMemoryBytes) == 0 ? PasswordMatch::kHashed
                                                                                            : PasswordMatch::kOutdated;
}

/// Compares with `stored`, then verifies each of `stand_ins`, one after another under the hashing
/// slots of the largest of them: that is all the memory they take at once, and a check waits for
/// slots only once, not behind every other waiting check again for each hash.
PasswordMatch CompareAll(std::string_view typed, std::string_view stored, const std::vector<std::string>& stand_ins) {
    std::size_t slots = IsPasswordHash(stored) ? HashSlotsFor(stored) : 0;
    for (const auto& stand_in : stand_ins) slots = std::max(slots, HashSlotsFor(stand_in));
    std::optional<HashSlot> held;
    if (slots > 0) held.emplace(slots);
    const PasswordMatch match = Compare(typed, stored);
    for (const auto& stand_in : stand_ins) (void)Compare(typed, stand_in);
    return match;
}

}  // namespace

PasswordMatch VerifyPassword(std::string_view typed, std::string_view stored) { return CompareAll(typed, stored, {}); }

std::optional<std::string> HashParameters(std::string_view stored) {
    if (!IsPasswordHash(stored)) return std::nullopt;
    core::EnsureSodium();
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

PasswordMatch CheckPassword(std::string_view typed, std::string_view stored, const std::vector<std::string>& other) {
    return CompareAll(typed, stored, StandIns(stored, other));
}

void VerifyAgainstDummy(std::string_view typed, const std::vector<std::string>& other) {
    (void)CompareAll(typed, {}, StandIns({}, other));
}

}  // namespace vesk::users
