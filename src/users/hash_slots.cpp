/*
 * Blocks each caller on its own condition variable until slots are granted to it. Acquire queues a
 * Waiter from its own stack under the client's address and calls Grant, which may serve it at
 * once; Release returns slots and calls Grant again. One mutex guards all of this state, and
 * turns_ holds one entry for each address in queues_.
 */
#include "users/hash_slots.hpp"

#include <algorithm>

namespace vesk::users {

HashSlots::HashSlots(std::size_t total) : total_(std::max<std::size_t>(total, 1)), free_(total_) {}

std::uint64_t HashSlots::Acquire(std::size_t count, std::string_view client) {
    std::unique_lock lock(mu_);
    Waiter me(std::clamp<std::size_t>(count, 1, total_));
    auto [queue, added] = queues_.try_emplace(std::string(client));
    queue->second.push_back(&me);
    if (added) turns_.emplace(Turn{round_, joined_++}, queue->first);
    ++waiting_;
    Grant();
    me.cv.wait(lock, [&] { return me.granted; });
    return me.order;
}

void HashSlots::Release(std::size_t count) {
    std::lock_guard lock(mu_);
    // Clamped as in Acquire: with 4 slots, a request for 8 takes 4 and gives back 4.
    free_ += std::clamp<std::size_t>(count, 1, total_);
    Grant();
}

std::size_t HashSlots::Waiting() const {
    std::lock_guard lock(mu_);
    return waiting_;
}

void HashSlots::Grant() {
    while (!turns_.empty()) {
        const auto turn = turns_.begin();
        const auto queue = queues_.find(turn->second);
        Waiter* next = queue->second.front();
        if (free_ < next->count) return;
        free_ -= next->count;
        --waiting_;
        next->granted = true;
        next->order = grants_++;
        next->cv.notify_one();
        queue->second.pop_front();
        round_ = turn->first.first;
        if (queue->second.empty()) {
            queues_.erase(queue);
        } else {
            turns_.emplace(Turn{round_ + 1, joined_++}, std::move(turn->second));
        }
        turns_.erase(turn);
    }
}

}  // namespace vesk::users
