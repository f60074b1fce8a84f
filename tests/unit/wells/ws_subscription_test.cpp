#include "wells/ws_subscription.hpp"

#include <gtest/gtest.h>

#include <future>

namespace vesk::wells {
namespace {

using namespace std::chrono_literals;
using Kind = Subscription::Event::Kind;

LiveBatch Rows(const std::string& time) { return {LiveRow{time, 0, "", "", 0, "", "", 0, ""}}; }

TEST(WsSubscriptionQueue, AFullQueueHoldsTheProducerUntilThereIsRoomOrTheStop) {
    Subscription sub(1h, 1h, 2);
    ASSERT_TRUE(sub.Put(Rows("a")));
    ASSERT_TRUE(sub.Put(Rows("b")));
    auto third = std::async(std::launch::async, [&] { return sub.Put(Rows("c")); });
    EXPECT_EQ(third.wait_for(50ms), std::future_status::timeout);

    Subscription::Event first = sub.WaitSend();
    ASSERT_EQ(first.kind, Kind::kBatch);
    EXPECT_EQ(first.batch.at(0).time, "a");
    EXPECT_TRUE(third.get());

    auto fourth = std::async(std::launch::async, [&] { return sub.Put(Rows("d")); });
    sub.RaiseStop();
    EXPECT_FALSE(fourth.get());
    EXPECT_FALSE(sub.WaitPoll());

    // A beat comes before the queued batches; the closed queue ends the sender only once empty.
    sub.Beat();
    sub.Close();
    EXPECT_EQ(sub.WaitSend().kind, Kind::kHeartbeat);
    EXPECT_EQ(sub.WaitSend().batch.at(0).time, "b");
    EXPECT_EQ(sub.WaitSend().batch.at(0).time, "c");
    EXPECT_EQ(sub.WaitSend().kind, Kind::kClosed);
}

TEST(WsSubscriptionQueue, BeatsAreKeptOnceWhileTheirActivityIsBusyAndTimersRunOnTheirOwn) {
    Subscription sub(1h, 1h);
    sub.Beat();
    sub.Beat();
    EXPECT_TRUE(sub.WaitPoll());
    auto next_poll = std::async(std::launch::async, [&] { return sub.WaitPoll(); });
    EXPECT_EQ(next_poll.wait_for(50ms), std::future_status::timeout);
    sub.RaiseStop();
    EXPECT_FALSE(next_poll.get());

    Subscription quick(1ms, 1ms);
    EXPECT_EQ(quick.WaitSend().kind, Kind::kHeartbeat);
    EXPECT_TRUE(quick.WaitPoll());
    quick.End();
    EXPECT_EQ(quick.WaitSend().kind, Kind::kEnded);
}

}  // namespace
}  // namespace vesk::wells
