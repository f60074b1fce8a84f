#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "http/handler_threads.hpp"

namespace vesk::http {
namespace {

using std::chrono::milliseconds;

/// Tasks run before on the thread that runs the current task.
thread_local int handler_thread_tasks = 0;

/// Runs one task and waits for it; the count of tasks its thread ran before.
int RunAndWait(HandlerThreads& threads) {
    std::promise<int> ran;
    auto got = ran.get_future();
    EXPECT_TRUE(threads.Submit([&ran] { ran.set_value(handler_thread_tasks++); }));
    return got.get();
}

constexpr std::chrono::seconds kPatience{10};

TEST(HandlerThreads, AnIdleThreadTakesTheNextTask) {
    HandlerThreads threads;
    for (int ran_before = 0; ran_before < 3; ++ran_before) {
        EXPECT_EQ(RunAndWait(threads), ran_before);
        ASSERT_TRUE(threads.WaitForIdle(1, kPatience));
    }
}

TEST(HandlerThreads, TasksThatBlockEachGetAThread) {
    HandlerThreads threads;
    constexpr int kTasks = 4;
    std::promise<void> release;
    std::shared_future<void> go = release.get_future().share();
    std::vector<std::promise<void>> started(kTasks);
    std::vector<std::future<void>> running;
    for (auto& s : started) {
        running.push_back(s.get_future());
        ASSERT_TRUE(threads.Submit([&s, go] {
            ++handler_thread_tasks;
            s.set_value();
            go.wait();
        }));
    }
    // Every task starts while the others still block.
    for (auto& r : running) r.wait();
    EXPECT_EQ(threads.Threads(), static_cast<std::size_t>(kTasks));
    release.set_value();
    ASSERT_TRUE(threads.WaitForIdle(kTasks, kPatience));
    EXPECT_EQ(RunAndWait(threads), 1);  // on one of them
}

TEST(HandlerThreads, AThreadIdleForItsIdleLifeEndsAndANewOneTakesLaterTasks) {
    HandlerThreads threads(milliseconds(1));
    EXPECT_EQ(RunAndWait(threads), 0);
    EXPECT_TRUE(threads.WaitForIdle(0, kPatience));
    EXPECT_EQ(RunAndWait(threads), 0);  // on a new thread
}

TEST(HandlerThreads, ShutdownWaitsForTasksInFlightThenRefusesTasks) {
    HandlerThreads threads;
    std::promise<void> started;
    std::future<void> running = started.get_future();
    std::promise<void> release;
    std::shared_future<void> go = release.get_future().share();
    std::atomic<bool> task_done = false;
    ASSERT_TRUE(threads.Submit([&started, go, &task_done] {
        started.set_value();
        go.wait();
        task_done = true;
    }));
    running.wait();

    std::atomic<bool> shutdown_done = false;
    std::thread stopper([&] {
        threads.Shutdown();
        shutdown_done = true;
    });
    // Shutdown has begun once a task is refused; it cannot end while the task blocks.
    while (threads.Submit([] {})) std::this_thread::yield();
    EXPECT_FALSE(shutdown_done);
    release.set_value();
    stopper.join();
    EXPECT_TRUE(task_done);
    EXPECT_EQ(threads.Threads(), 0u);
    EXPECT_FALSE(threads.Submit([] {}));
    threads.Shutdown();  // again: nothing left to join
}

}  // namespace
}  // namespace vesk::http
