#include "wells/ws_subscription.hpp"

#include <gtest/gtest.h>

#include <future>
#include <limits>

namespace vesk::wells {
namespace {

using namespace std::chrono_literals;
using Kind = Subscription::Event::Kind;

constexpr std::size_t kAnyBytes = std::numeric_limits<std::size_t>::max();

LiveBatch Rows(const std::string& time, int count = 1) {
    return LiveBatch(count, LiveRow{time, 0, "", "", 0, "", "", 0, ""});
}

TEST(WsSubscriptionQueue, AFullQueueHoldsTheProducerUntilThereIsRoomOrTheStop) {
    Subscription sub(1h, 1h, kAnyBytes, 2);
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

// The queued rows are bounded in bytes as well: a batch waits while it would take them past the
// bound, and always enters an empty queue, so a batch larger than the bound passes alone.
TEST(WsSubscriptionQueue, TheByteBoundHoldsTheProducerAndABatchAlwaysEntersAnEmptyQueue) {
    const std::size_t one = BatchBytes(Rows("a"));
    Subscription sub(1h, 1h, 2 * one);
    ASSERT_TRUE(sub.Put(Rows("a")));
    ASSERT_TRUE(sub.Put(Rows("b")));
    auto third = std::async(std::launch::async, [&] { return sub.Put(Rows("c")); });
    EXPECT_EQ(third.wait_for(50ms), std::future_status::timeout);
    EXPECT_EQ(sub.WaitSend().batch.at(0).time, "a");
    EXPECT_TRUE(third.get());
    EXPECT_EQ(sub.QueuedBytesPeak(), 2 * one);

    const LiveBatch large = Rows("d", 3);
    auto fourth = std::async(std::launch::async, [&] { return sub.Put(large); });
    EXPECT_EQ(sub.WaitSend().batch.at(0).time, "b");
    EXPECT_EQ(fourth.wait_for(50ms), std::future_status::timeout);  // "c" is still queued
    EXPECT_EQ(sub.WaitSend().batch.at(0).time, "c");
    EXPECT_TRUE(fourth.get());
    EXPECT_EQ(sub.QueuedBytesPeak(), BatchBytes(large));

    auto fifth = std::async(std::launch::async, [&] { return sub.Put(Rows("e")); });
    EXPECT_EQ(fifth.wait_for(50ms), std::future_status::timeout);
    EXPECT_EQ(sub.WaitSend().batch.size(), 3u);
    EXPECT_TRUE(fifth.get());
    EXPECT_EQ(sub.WaitSend().batch.at(0).time, "e");

    // What a batch holds: its list and the storage of texts too long to stay inside a row.
    LiveBatch long_name = Rows("a");
    long_name[0].paraname = std::string(100, 'x');
    EXPECT_GE(BatchBytes(long_name), one + 100);
    EXPECT_EQ(BatchBytes(Rows("a", 2)) - one, sizeof(LiveRow));
}

TEST(WsSubscriptionQueue, BeatsAreKeptOnceWhileTheirActivityIsBusyAndTimersRunOnTheirOwn) {
    Subscription sub(1h, 1h, kAnyBytes);
    sub.Beat();
    sub.Beat();
    EXPECT_TRUE(sub.WaitPoll());
    auto next_poll = std::async(std::launch::async, [&] { return sub.WaitPoll(); });
    EXPECT_EQ(next_poll.wait_for(50ms), std::future_status::timeout);
    sub.RaiseStop();
    EXPECT_FALSE(next_poll.get());

    Subscription quick(1ms, 1ms, kAnyBytes);
    EXPECT_EQ(quick.WaitSend().kind, Kind::kHeartbeat);
    EXPECT_TRUE(quick.WaitPoll());
    quick.End();
    EXPECT_EQ(quick.WaitSend().kind, Kind::kEnded);
}

}  // namespace
}  // namespace vesk::wells
