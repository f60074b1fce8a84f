/*
 * Passes batches from a producer to a sender through one queue, with one mutex and one condition
 * variable for all state. The producer alternates WaitPoll and Put until one returns false, then
 * calls Close; the sender loops on WaitSend, which frees room for Put. Three flags, never reset,
 * end things: stopped releases the producer, closed lets the sender drain the queue, and ended
 * stops the sender even with batches left.
 */
#include "wells/ws_subscription.hpp"

#include <algorithm>
#include <utility>

namespace vesk::wells {

void Subscription::Ticker::Take(Steady::time_point now) {
    forced = false;
    if (now < next) return;
    const auto behind = now - next;
    // Missed beats collapse into one: with next at 100, a period of 10 and now at 125, next moves
    // by (2 + 1) * 10 to 130. A forced beat taken before next leaves the schedule alone.
    next += (behind / period + 1) * period;
}

namespace {
// A zero period would make Take divide by zero.
std::chrono::milliseconds AtLeastOne(std::chrono::milliseconds period) {
    return std::max(period, std::chrono::milliseconds(1));
}
}  // namespace

Subscription::Subscription(std::chrono::milliseconds heartbeat, std::chrono::milliseconds poll, std::size_t queue_bytes,
                           std::size_t capacity)
    : capacity_(capacity),
      queue_bytes_(queue_bytes),
      heartbeat_{Steady::now() + AtLeastOne(heartbeat), AtLeastOne(heartbeat)},
      poll_{Steady::now() + AtLeastOne(poll), AtLeastOne(poll)} {}

bool Subscription::WaitPoll() {
    std::unique_lock lock(mu_);
    for (;;) {
        if (stopped_) return false;
        const auto now = Steady::now();
        if (poll_.Due(now)) {
            poll_.Take(now);
            return true;
        }
        cv_.wait_until(lock, poll_.next);
    }
}

bool Subscription::Put(LiveBatch batch) {
    const std::size_t bytes = BatchBytes(batch);
    std::unique_lock lock(mu_);
    // An oversized batch admitted to an empty queue can leave bytes_ above the bound, so that is
    // tested before the unsigned subtraction, which would otherwise wrap.
    cv_.wait(lock, [&] {
        return stopped_ || queue_.empty() ||
               (queue_.size() < capacity_ && bytes_ <= queue_bytes_ && bytes <= queue_bytes_ - bytes_);
    });
    if (stopped_) return false;
    queue_.push_back({std::move(batch), bytes});
    bytes_ += bytes;
    peak_bytes_ = std::max(peak_bytes_, bytes_);
    cv_.notify_all();
    return true;
}

bool Subscription::Stopped() {
    std::lock_guard lock(mu_);
    return stopped_;
}

void Subscription::Close() {
    std::lock_guard lock(mu_);
    closed_ = true;
    cv_.notify_all();
}

Subscription::Event Subscription::WaitSend() {
    std::unique_lock lock(mu_);
    for (;;) {
        if (ended_) return {Event::Kind::kEnded, {}};
        const auto now = Steady::now();
        // Tested before the queue, so a steady flow of batches cannot hold back heartbeats.
        if (heartbeat_.Due(now)) {
            heartbeat_.Take(now);
            return {Event::Kind::kHeartbeat, {}};
        }
        if (!queue_.empty()) {
            Event event{Event::Kind::kBatch, std::move(queue_.front().batch)};
            bytes_ -= queue_.front().bytes;
            queue_.pop_front();
            cv_.notify_all();
            return event;
        }
        // Reached only with an empty queue, so batches put before Close are still delivered.
        if (closed_) return {Event::Kind::kClosed, {}};
        cv_.wait_until(lock, heartbeat_.next);
    }
}

void Subscription::RaiseStop() {
    std::lock_guard lock(mu_);
    stopped_ = true;
    cv_.notify_all();
}

void Subscription::Beat() {
    std::lock_guard lock(mu_);
    heartbeat_.forced = true;
    poll_.forced = true;
    cv_.notify_all();
}

void Subscription::End() {
    std::lock_guard lock(mu_);
    ended_ = true;
    cv_.notify_all();
}

std::size_t Subscription::QueuedBytesPeak() const {
    std::lock_guard lock(mu_);
    return peak_bytes_;
}

bool Subscription::WaitQueuedBytes(std::size_t bytes, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, timeout, [&] { return bytes_ >= bytes; });
}

}  // namespace vesk::wells
