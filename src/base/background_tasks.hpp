#pragma once
// Short background tasks that a handler starts and never awaits (the authorization mirrors, the
// version warning check). Each runs on a thread of its own; the tracker counts the running ones so
// that the end of serving, the test server and the tests can wait for them instead of sleeping.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace vesk::base {

class BackgroundTasks {
  public:
    BackgroundTasks() = default;
    /// Waits for every running task.
    ~BackgroundTasks();
    BackgroundTasks(const BackgroundTasks&) = delete;
    BackgroundTasks& operator=(const BackgroundTasks&) = delete;

    /// Runs `task` on a new thread and returns at once. An exception that escapes the task is
    /// dropped: a task logs its own failures.
    void Start(std::function<void()> task);
    /// Tasks started and not yet finished.
    int Running() const;
    /// Waits until no task runs, at most `timeout`; true when none runs.
    bool WaitIdle(std::chrono::milliseconds timeout);
    /// Waits until no task runs.
    void WaitAll();

  private:
    /// Joins the threads of finished tasks; called with `mu_` held.
    void JoinFinished(std::unique_lock<std::mutex>& lock);

    mutable std::mutex mu_;
    std::condition_variable cv_;
    std::uint64_t next_id_ = 0;
    std::map<std::uint64_t, std::thread> threads_;
    std::vector<std::uint64_t> finished_;
    int running_ = 0;
};

}  // namespace vesk::base
