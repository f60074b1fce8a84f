#pragma once
// What the two activities of one live subscription share: the row queue (up to 1000 batches and a
// bound in bytes, put by the producer, taken by the sender), the one-way stop signal raised by the
// sender, and the heartbeat and poll timers. A beat that falls due while its activity is busy is
// kept (one at most) and served when the activity waits again.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

#include "shared/subscriptions.hpp"
#include "wells/ws_rows.hpp"

namespace vesk::wells {

inline constexpr std::size_t kRowQueueCapacity = 1000;

class Subscription final : public shared::LiveSubscription {
  public:
    using Steady = std::chrono::steady_clock;

    /// `queue_bytes` bounds the memory of the queued batches (BatchBytes) as `capacity` bounds
    /// their number.
    Subscription(std::chrono::milliseconds heartbeat, std::chrono::milliseconds poll, std::size_t queue_bytes,
                 std::size_t capacity = kRowQueueCapacity);

    // The producer's side.
    /// Waits for the next poll beat (true) or the stop signal (false).
    bool WaitPoll();
    /// Queues a batch, waiting while the queue holds `capacity` batches or while the batch would
    /// take its bytes past `queue_bytes`; a batch always enters an empty queue. False when the stop
    /// signal came first.
    bool Put(LiveBatch batch);
    /// True once the stop signal is raised.
    bool Stopped();
    /// Closes the queue: the sender takes what is left and then ends.
    void Close();

    // The sender's side.
    struct Event {
        enum class Kind { kHeartbeat, kBatch, kClosed, kEnded } kind;
        LiveBatch batch;
    };
    /// Waits for a heartbeat beat, a batch, the closed and empty queue, or an ending from outside.
    Event WaitSend();
    /// Raises the stop signal; it stays raised.
    void RaiseStop();

    void Beat() override;
    void End() override;
    std::size_t QueuedBytesPeak() const override;
    bool WaitQueuedBytes(std::size_t bytes, std::chrono::milliseconds timeout) override;

  private:
    /// A periodic timer from its creation on.
    struct Ticker {
        Steady::time_point next;
        std::chrono::milliseconds period;
        bool forced = false;
        bool Due(Steady::time_point now) const { return forced || now >= next; }
        /// Takes the beat; the next one is the first period boundary after now.
        void Take(Steady::time_point now);
    };

    struct Queued {
        LiveBatch batch;
        std::size_t bytes;
    };

    mutable std::mutex mu_;
    std::condition_variable cv_;
    std::deque<Queued> queue_;
    std::size_t capacity_;
    std::size_t queue_bytes_;
    std::size_t bytes_ = 0;  ///< of the batches in the queue
    std::size_t peak_bytes_ = 0;
    bool closed_ = false;
    bool stopped_ = false;
    bool ended_ = false;
    Ticker heartbeat_;
    Ticker poll_;
};

}  // namespace vesk::wells
