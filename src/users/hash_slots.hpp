#pragma once
// The slots that password hashes take while they run, shared out fairly between client addresses.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace vesk::users {

/// Hashing slots handed out by turns of client address. The waiting hashes of one address form a
/// queue in the order they asked, and the addresses with a waiting hash go round: each round
/// serves one hash of every address in it, in the order the addresses joined it. An address that
/// was served goes to the next round; one that had nothing waiting joins the current round. So the
/// clients of one address, however many, delay a hash asked for from another address by the
/// hashes already running (and the other addresses waiting in the round), never by the rest of
/// their own queue. The hash next in turn waits until as many slots as it needs are free, and
/// every other waits behind it: one that needs several is not overtaken for ever by those that
/// need one.
class HashSlots {
  public:
    /// `total` slots (at least one).
    explicit HashSlots(std::size_t total);
    HashSlots(const HashSlots&) = delete;
    HashSlots& operator=(const HashSlots&) = delete;

    /// Waits for `count` slots (at most all of them) in the turn of `client`, the address that
    /// asks (any text; the empty one is an address like the others), and takes them. Answers how
    /// many grants of slots came before this one: the order in which the hashes were served.
    std::uint64_t Acquire(std::size_t count, std::string_view client);
    /// Gives back slots taken by Acquire.
    void Release(std::size_t count);
    /// The hashes waiting for slots.
    std::size_t Waiting() const;

  private:
    struct Waiter {
        explicit Waiter(std::size_t slots) : count(slots) {}
        std::size_t count;
        std::condition_variable cv;
        bool granted = false;
        std::uint64_t order = 0;
    };
    /// Where an address waits: its round, then when it joined that round.
    using Turn = std::pair<std::uint64_t, std::uint64_t>;
    /// Hands free slots to the hashes in turn while there are enough; `mu_` must be held.
    void Grant();

    const std::size_t total_;
    mutable std::mutex mu_;
    std::size_t free_;
    std::size_t waiting_ = 0;
    std::uint64_t grants_ = 0;
    std::uint64_t joined_ = 0;  ///< joins of a round so far, which orders those of one round
    std::uint64_t round_ = 0;   ///< the round of the hash served last
    /// The waiting hashes of each address with any, the first to ask first.
    std::unordered_map<std::string, std::deque<Waiter*>> queues_;
    /// The addresses of `queues_` by their turn, the next to be served first.
    std::map<Turn, std::string> turns_;
};

/// Holds hashing slots for its lifetime.
class HashSlotLease {
  public:
    HashSlotLease(HashSlots& slots, std::size_t count, std::string_view client) : slots_(slots), count_(count) {
        slots_.Acquire(count_, client);
    }
    ~HashSlotLease() { slots_.Release(count_); }
    HashSlotLease(const HashSlotLease&) = delete;
    HashSlotLease& operator=(const HashSlotLease&) = delete;

  private:
    HashSlots& slots_;
    std::size_t count_;
};

}  // namespace vesk::users
