/*
 * Checks that a tracker counts tasks until they end, survives one that throws, and waits for the
 * rest when destroyed.
 */
#include "base/background_tasks.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

namespace vesk::base {
namespace {

TEST(BackgroundTasks, CountsRunningTasksUntilTheyEnd) {
    BackgroundTasks tasks;
    std::promise<void> release;
    std::shared_future<void> go = release.get_future().share();
    std::atomic<int> done = 0;
    for (int i = 0; i < 3; ++i) {
        tasks.Start([go, &done] {
            go.wait();
            ++done;
        });
    }
    tasks.Start([] { throw std::runtime_error("a task's own failure stays inside it"); });
    EXPECT_FALSE(tasks.WaitIdle(std::chrono::milliseconds(0)));
    // Three tasks are held by the promise, while the throwing one may or may not have ended, so
    // the count is at least 3 and not an exact number.
    EXPECT_GE(tasks.Running(), 3);
    release.set_value();
    EXPECT_TRUE(tasks.WaitIdle(std::chrono::seconds(10)));
    EXPECT_EQ(tasks.Running(), 0);
    EXPECT_EQ(done, 3);

    // A tracker waits for what still runs when it is destroyed.
    std::atomic<bool> finished = false;
    {
        BackgroundTasks scoped;
        scoped.Start([&finished] {
            std::this_thread::yield();
            finished = true;
        });
    }
    // Without the wait in the destructor this could still read false.
    EXPECT_TRUE(finished);
}

}  // namespace
}  // namespace vesk::base
