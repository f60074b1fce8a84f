#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

namespace vesk::core {

/// A queue of bounded room shared by senders and one receiver. A sender waits while the queue is
/// full; the receiver polls without waiting. Never closed.
template <class T>
class BoundedQueue {
public:
    explicit BoundedQueue(std::size_t capacity) : capacity_(capacity) {}
    BoundedQueue(const BoundedQueue&) = delete;
    BoundedQueue& operator=(const BoundedQueue&) = delete;

    /// Adds a message, waiting while the queue holds `capacity` messages.
    void Send(T value) {
        std::unique_lock lock(mu_);
        not_full_.wait(lock, [this] { return items_.size() < capacity_; });
        items_.push_back(std::move(value));
    }

    /// Takes the oldest message, or nothing when the queue is empty.
    std::optional<T> TryReceive() {
        std::lock_guard lock(mu_);
        if (items_.empty()) return std::nullopt;
        T value = std::move(items_.front());
        items_.pop_front();
        not_full_.notify_one();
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
    std::condition_variable not_full_;
    std::deque<T> items_;
};

/// Room of each battery queue.
inline constexpr std::size_t kBatteryQueueCapacity = 100;

}  // namespace vesk::core
