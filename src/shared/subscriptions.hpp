#pragma once
// The live WebSocket subscriptions of the process: their timings and a registry that counts them,
// so that a subscription's end (its producer gone, its well pool closed) can be observed and every
// running subscription can be woken or ended from outside.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace vesk::shared {

/// One running subscription as the registry sees it.
class LiveSubscription {
  public:
    virtual ~LiveSubscription() = default;
    /// Lets the heartbeat timer and the poll timer beat once now.
    virtual void Beat() = 0;
    /// Ends the subscription as if a send had failed.
    virtual void End() = 0;
    /// The most bytes of rows its queue has held at once.
    virtual std::size_t QueuedBytesPeak() const = 0;
    /// Waits until its queue holds at least `bytes` of rows or `timeout` passes; true when it does.
    virtual bool WaitQueuedBytes(std::size_t bytes, std::chrono::milliseconds timeout) = 0;
};

class Subscriptions {
  public:
    /// The timer periods, the send time limit and the bounds of what new subscriptions hold.
    struct Timing {
        std::chrono::milliseconds heartbeat{5000};
        std::chrono::milliseconds poll{5000};
        /// A message (or the close frame) that cannot be sent within it ends the subscription.
        std::chrono::milliseconds send_timeout{60000};
        /// The most stored rows one poll reads (with the rest of its last row's time). 2000 rows
        /// are about 360 KB on the wire, 11 s for a client that reads 32 KiB/s, well inside the send
        /// time limit; a well that stores ten values a second fills a poll in 200 s.
        std::size_t poll_rows = 2000;
        /// The most memory the queued rows of one subscription take (a batch always enters an empty
        /// queue): about one full poll (some 240 bytes a row). With the batch the sender is sending
        /// and the one the producer has read, a reader that keeps up always finds the next batch
        /// ready, and a slow one holds about three polls' rows; the rest waits in the database.
        std::size_t queue_bytes = std::size_t{512} << 10;
    };

    Timing timing() const;
    void set_timing(const Timing& timing);

    /// Enters a subscription; it stays counted until the returned handle is destroyed.
    class Registration {
      public:
        Registration(Subscriptions& owner, std::weak_ptr<LiveSubscription> sub);
        ~Registration();
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;

      private:
        Subscriptions& owner_;
        std::uint64_t id_;
    };

    /// Subscriptions entered and not yet ended (both activities finished, the well pool closed).
    int Live() const;
    /// Waits until Live() equals `n` or `timeout` passes; true when it does.
    bool WaitLive(int n, std::chrono::milliseconds timeout) const;
    /// The most bytes of rows that the queue of a live subscription has held at once.
    std::size_t QueuedBytesPeak() const;
    /// Waits until the queue of a live subscription holds at least `bytes` of rows, giving each
    /// at most `timeout`; true when one does.
    bool WaitQueuedBytes(std::size_t bytes, std::chrono::milliseconds timeout) const;
    /// Beats the timers of every live subscription once.
    void BeatAll();
    /// Ends every live subscription (the server stops serving).
    void EndAll();

  private:
    std::vector<std::shared_ptr<LiveSubscription>> Snapshot() const;

    mutable std::mutex mu_;
    mutable std::condition_variable cv_;
    Timing timing_;
    std::uint64_t next_id_ = 0;
    std::vector<std::pair<std::uint64_t, std::weak_ptr<LiveSubscription>>> live_;
};

}  // namespace vesk::shared
