/*
 * Runs queued tasks on threads that are started when too few idle ones wait. Submit queues under
 * `mu_` and then wakes a waiter or starts a thread in Work, which releases the lock while a task
 * runs. An ending thread cannot join itself, so it moves its own list node to `ended_` for another
 * thread to join.
 */
#include "http/handler_threads.hpp"

#include <iterator>
#include <system_error>
#include <utility>

namespace vesk::http {

bool HandlerThreads::Submit(std::function<void()> task) {
    std::unique_lock lock(mu_);
    if (stopping_) return false;
    ReapLocked();
    queue_.push_back(std::move(task));
    // A thread already notified counts as idle until it wakes, so the whole queue is compared:
    // with one idle thread and one task waiting for it, the size is now 2 and a new thread starts.
    if (idle_ >= queue_.size()) {
        cv_.notify_one();
        return true;
    }
    try {
        threads_.emplace_back();
        auto it = std::prev(threads_.end());
        *it = std::thread([this, it] { Work(it); });
    } catch (const std::system_error&) {
        threads_.pop_back();
        queue_.pop_back();
        return false;
    }
    return true;
}

void HandlerThreads::Shutdown() {
    std::list<std::thread> all;
    {
        std::unique_lock lock(mu_);
        stopping_ = true;
        cv_.notify_all();
        // Taken under the lock but joined outside it, since the threads need `mu_` to finish.
        all.splice(all.end(), threads_);
        all.splice(all.end(), ended_);
    }
    for (auto& t : all) {
        if (t.joinable()) t.join();
    }
}

std::size_t HandlerThreads::Threads() const {
    std::lock_guard lock(mu_);
    return threads_.size();
}

bool HandlerThreads::WaitForIdle(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mu_);
    return idle_cv_.wait_for(lock, timeout, [&] { return threads_.size() == count && idle_ == count; });
}

void HandlerThreads::Work(Slot self) {
    std::unique_lock lock(mu_);
    for (;;) {
        if (queue_.empty()) {
            if (stopping_) break;
            ++idle_;
            idle_cv_.notify_all();
            const bool woken = cv_.wait_for(lock, idle_life_, [&] { return stopping_ || !queue_.empty(); });
            --idle_;
            if (!woken) break;
            continue;
        }
        auto task = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        task();
        // Destroys what the task captured while `mu_` is still free.
        task = nullptr;
        lock.lock();
    }
    // An ending thread is joined by the next Submit or by Shutdown; after Shutdown took the
    // list, the thread object has moved and is joined there.
    if (!stopping_) ended_.splice(ended_.end(), threads_, self);
    idle_cv_.notify_all();
}

void HandlerThreads::ReapLocked() {
    for (auto& t : ended_) {
        // Work does not take `mu_` again after entering `ended_`, so this join can hold it.
        if (t.joinable()) t.join();
    }
    ended_.clear();
}

}  // namespace vesk::http
