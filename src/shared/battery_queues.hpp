#pragma once
#include <atomic>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace vesk::shared {

/// A queue of bounded room shared by senders and one receiver; the receiver polls without
/// waiting. A sender never waits: a message that finds the queue full is merged into those already
/// waiting (dropped), so only messages that a waiting one stands for may go through it. Never closed.
template <class T>
class BoundedQueue {
  public:
    explicit BoundedQueue(std::size_t capacity) : capacity_(capacity) {}
    BoundedQueue(const BoundedQueue&) = delete;
    BoundedQueue& operator=(const BoundedQueue&) = delete;

    /// Adds a message; false when the queue was full and the message was merged.
    bool Send(T value) {
        std::lock_guard lock(mu_);
        if (items_.size() >= capacity_) return false;
        items_.push_back(std::move(value));
        return true;
    }

    /// Takes the oldest message, or nothing when the queue is empty.
    std::optional<T> TryReceive() {
        std::lock_guard lock(mu_);
        if (items_.empty()) return std::nullopt;
        T value = std::move(items_.front());
        items_.pop_front();
        return value;
    }

    std::size_t Size() const {
        std::lock_guard lock(mu_);
        return items_.size();
    }
    std::size_t Capacity() const { return capacity_; }

  private:
    const std::size_t capacity_;
    mutable std::mutex mu_;
    std::deque<T> items_;
};

/// Room of the rated-life queue.
inline constexpr std::size_t kBatteryQueueCapacity = 100;

/// A request for a full pass of the battery collector, shared by every change that makes one: at
/// most one request waits. A sender never waits: a request made while one waits is merged into it,
/// and one made after the collector took the waiting request (while that pass runs) waits for the
/// next pass, which then reads the change.
class PendingPass {
  public:
    PendingPass() = default;
    PendingPass(const PendingPass&) = delete;
    PendingPass& operator=(const PendingPass&) = delete;

    /// Asks for a pass; false when one was already waiting.
    bool Send() { return !waiting_.exchange(true); }

    /// Takes the waiting request; false when none waits.
    bool TryReceive() { return waiting_.exchange(false); }

    /// 1 while a request waits, else 0.
    std::size_t Size() const { return waiting_.load() ? 1 : 0; }

  private:
    std::atomic<bool> waiting_{false};
};

}  // namespace vesk::shared
