#pragma once
// The listener's handler threads; only files of http/ (and their tests) include this.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace vesk::http {

/// Threads that run handlers: a task goes to an idle thread when there is one, else to a new
/// thread; a thread that stays idle for a while ends. Long tasks (WebSocket sessions) never keep
/// others waiting.
class HandlerThreads {
  public:
    /// A handler thread with nothing to do for this long ends.
    static constexpr std::chrono::milliseconds kIdleLife{30000};

    explicit HandlerThreads(std::chrono::milliseconds idle_life = kIdleLife) : idle_life_(idle_life) {}
    ~HandlerThreads() { Shutdown(); }
    HandlerThreads(const HandlerThreads&) = delete;
    HandlerThreads& operator=(const HandlerThreads&) = delete;

    /// Runs the task on a thread of the set; false when no thread could be started for it, or
    /// after Shutdown.
    bool Submit(std::function<void()> task);
    /// Waits for the running tasks to end and joins every thread; queued tasks still run.
    void Shutdown();

    /// Threads started and not yet ended, busy or idle.
    std::size_t Threads() const;
    /// Waits until exactly `count` threads are left and each waits for a task, at most `timeout`;
    /// true when so. Lets tests follow the threads without sleeping.
    bool WaitForIdle(std::size_t count, std::chrono::milliseconds timeout);

  private:
    using Slot = std::list<std::thread>::iterator;

    void Work(Slot self);
    /// Joins the threads that have ended; called with `mu_` held.
    void ReapLocked();

    const std::chrono::milliseconds idle_life_;
    mutable std::mutex mu_;
    std::condition_variable cv_;
    std::condition_variable idle_cv_;  ///< a thread became idle or ended
    std::deque<std::function<void()>> queue_;
    std::list<std::thread> threads_;
    std::list<std::thread> ended_;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

}  // namespace vesk::http
