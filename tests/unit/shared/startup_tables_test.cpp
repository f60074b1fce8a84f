#include <gtest/gtest.h>

#include "base/config.hpp"
#include "shared/accounts.hpp"
#include "shared/battery_queues.hpp"

namespace vesk::core {
namespace {

TEST(SpeUsers, BuiltInTableWithConfiguredAccounts) {
    Settings settings;
    settings.cloud_198688 = "acct-b";
    const auto t = SpeUsers::FromSettings(settings);
    EXPECT_EQ(t.CloudAccount("320009"), "320009");
    EXPECT_EQ(t.CloudAccount("198688"), "acct-b");
    EXPECT_EQ(t.CloudAccount("VO_acount"), "VO_acount");
    EXPECT_EQ(t.CloudAccount("320010"), "320010");
    EXPECT_EQ(t.CloudAccount("admin"), std::nullopt);
    EXPECT_EQ(t.CloudAccount("vo_acount"), std::nullopt);
}

TEST(OverdueAccounts, OneBuiltInExpiry) {
    const auto t = OverdueAccounts::BuiltIn();
    EXPECT_EQ(t.ExpiresAt("320010"), "2025-12-01 00:00:00");
    EXPECT_EQ(t.ExpiresAt("320009"), std::nullopt);
}

TEST(BoundedQueue, AFullQueueMergesTheMessageAndKeepsOrder) {
    BoundedQueue<int> q(2);
    EXPECT_TRUE(q.Send(1));
    EXPECT_TRUE(q.Send(2));
    EXPECT_FALSE(q.Send(3));  // full: merged into the waiting ones, the sender goes on
    EXPECT_EQ(q.Size(), 2u);
    EXPECT_EQ(q.TryReceive(), 1);
    EXPECT_TRUE(q.Send(4));
    EXPECT_EQ(q.TryReceive(), 2);
    EXPECT_EQ(q.TryReceive(), 4);
    EXPECT_EQ(q.TryReceive(), std::nullopt);
}

TEST(PendingWells, EachWellWaitsOnceInItsTurn) {
    PendingWells q;
    EXPECT_TRUE(q.Send("W1"));
    EXPECT_TRUE(q.Send("W2"));
    EXPECT_FALSE(q.Send("W1"));  // already waiting: merged, its turn kept
    EXPECT_TRUE(q.Send(""));
    EXPECT_EQ(q.Size(), 3u);
    EXPECT_EQ(q.TryReceive(), "W1");
    EXPECT_TRUE(q.Send("W1"));  // taken: a new change waits again, at the end
    EXPECT_EQ(q.TryReceive(), "W2");
    EXPECT_EQ(q.TryReceive(), "");
    EXPECT_EQ(q.TryReceive(), "W1");
    EXPECT_EQ(q.TryReceive(), std::nullopt);
    EXPECT_EQ(q.Size(), 0u);
}

}  // namespace
}  // namespace vesk::core
