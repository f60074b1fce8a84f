/*
 * Gives each task a thread of its own and cleans up lazily. A task's thread ends by putting its id
 * in finished_, lowering running_ and waking the waiters; the join comes with a later Start,
 * WaitIdle or WaitAll. mu_ guards all of this state.
 */
#include "base/background_tasks.hpp"

#include <utility>

namespace vesk::base {

BackgroundTasks::~BackgroundTasks() { WaitAll(); }

void BackgroundTasks::Start(std::function<void()> task) {
    std::unique_lock lock(mu_);
    JoinFinished(lock);
    const std::uint64_t id = ++next_id_;
    ++running_;
    // The new thread needs mu_ to report its end, and Start still holds it, so the id cannot reach
    // finished_ before its entry is in threads_.
    threads_.emplace(id, std::thread([this, id, task = std::move(task)] {
                         try {
                             task();
                         } catch (...) {
                         }
                         std::lock_guard done(mu_);
                         finished_.push_back(id);
                         --running_;
                         cv_.notify_all();
                     }));
}

int BackgroundTasks::Running() const {
    std::lock_guard lock(mu_);
    return running_;
}

bool BackgroundTasks::WaitIdle(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mu_);
    const bool idle = cv_.wait_for(lock, timeout, [this] { return running_ == 0; });
    JoinFinished(lock);
    return idle;
}

void BackgroundTasks::WaitAll() {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [this] { return running_ == 0; });
    JoinFinished(lock);
}

// Releases `lock` while joining and holds it again on return, so a count read earlier may be stale
// by then.
void BackgroundTasks::JoinFinished(std::unique_lock<std::mutex>& lock) {
    std::vector<std::thread> done;
    for (const std::uint64_t id : finished_) {
        if (auto it = threads_.find(id); it != threads_.end()) {
            done.push_back(std::move(it->second));
            threads_.erase(it);
        }
    }
    finished_.clear();
    // A finished thread still holds the lock briefly on its way out: join outside it.
    lock.unlock();
    for (auto& t : done) t.join();
    lock.lock();
}

}  // namespace vesk::base
