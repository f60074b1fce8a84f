#pragma once
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>

namespace vesk::core {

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

/// Wells waiting for a pass of the battery collector, oldest first, each at most once; the
/// receiver polls without waiting. A sender never waits: a well that is already waiting is merged
/// into its request, any other waits at the end and is taken in its turn. A well counts as waiting
/// until it is taken, so a change made after the pass over it began asks for a new one.
class PendingWells {
  public:
    PendingWells() = default;
    PendingWells(const PendingWells&) = delete;
    PendingWells& operator=(const PendingWells&) = delete;

    /// Asks for a pass over `well`; false when the well was already waiting.
    bool Send(std::string well) {
        std::lock_guard lock(mu_);
        if (!waiting_.insert(well).second) return false;
        order_.push_back(std::move(well));
        return true;
    }

    /// Takes the well that has waited longest, or nothing when none waits.
    std::optional<std::string> TryReceive() {
        std::lock_guard lock(mu_);
        if (order_.empty()) return std::nullopt;
        std::string well = std::move(order_.front());
        order_.pop_front();
        waiting_.erase(well);
        return well;
    }

    std::size_t Size() const {
        std::lock_guard lock(mu_);
        return order_.size();
    }

  private:
    mutable std::mutex mu_;
    std::deque<std::string> order_;
    std::unordered_set<std::string> waiting_;
};

}  // namespace vesk::core
