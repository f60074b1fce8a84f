/*
 * Registers running subscriptions by weak pointer, so the registry does not keep them alive. A
 * Registration adds an entry and its destructor removes it, each waking WaitLive. Calls into
 * subscriptions work on a Snapshot of strong pointers and run after the registry lock is released,
 * so a subscription can leave the registry while one is beaten, ended or waited on.
 */
#include "shared/subscriptions.hpp"

#include <algorithm>
#include <utility>

namespace vesk::shared {

Subscriptions::Timing Subscriptions::timing() const {
    std::lock_guard lock(mu_);
    return timing_;
}

void Subscriptions::set_timing(const Timing& timing) {
    std::lock_guard lock(mu_);
    timing_ = timing;
}

Subscriptions::Registration::Registration(Subscriptions& owner, std::weak_ptr<LiveSubscription> sub) : owner_(owner) {
    std::lock_guard lock(owner_.mu_);
    id_ = ++owner_.next_id_;
    owner_.live_.emplace_back(id_, std::move(sub));
    owner_.cv_.notify_all();
}

Subscriptions::Registration::~Registration() {
    std::lock_guard lock(owner_.mu_);
    // Matching by id works even when the weak pointer has expired; until this erase, Live still
    // counts the entry.
    std::erase_if(owner_.live_, [this](const auto& entry) { return entry.first == id_; });
    owner_.cv_.notify_all();
}

int Subscriptions::Live() const {
    std::lock_guard lock(mu_);
    return static_cast<int>(live_.size());
}

bool Subscriptions::WaitLive(int n, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, timeout, [&] { return static_cast<int>(live_.size()) == n; });
}

std::vector<std::shared_ptr<LiveSubscription>> Subscriptions::Snapshot() const {
    std::vector<std::shared_ptr<LiveSubscription>> subs;
    std::lock_guard lock(mu_);
    for (const auto& [id, weak] : live_) {
        if (auto sub = weak.lock()) subs.push_back(std::move(sub));
    }
    return subs;
}

std::size_t Subscriptions::QueuedBytesPeak() const {
    std::size_t peak = 0;
    for (const auto& sub : Snapshot()) peak = std::max(peak, sub->QueuedBytesPeak());
    return peak;
}

bool Subscriptions::WaitQueuedBytes(std::size_t bytes, std::chrono::milliseconds timeout) const {
    for (const auto& sub : Snapshot()) {
        // Waits run in turn: three subscriptions and a 100 ms timeout can take 300 ms.
        if (sub->WaitQueuedBytes(bytes, timeout)) return true;
    }
    return false;
}

void Subscriptions::BeatAll() {
    for (const auto& sub : Snapshot()) sub->Beat();
}

void Subscriptions::EndAll() {
    for (const auto& sub : Snapshot()) sub->End();
}

}  // namespace vesk::shared
