/*
 * Checks two account tables built at start-up and two queues that carry work between threads
 * without making the sender wait. The tables answer nullopt for a name they do not hold. When a
 * queue has no room, Send returns false and what already waits stands for the new message too.
 */
#include <gtest/gtest.h>

#include "base/config.hpp"
#include "shared/accounts.hpp"
#include "shared/battery_queues.hpp"

namespace vesk::shared {
namespace {

TEST(SpeUsers, BuiltInTableWithConfiguredAccounts) {
    base::Settings settings;
    // One account is configured; the other names found below map to themselves. Lookup minds case,
    // so "vo_acount" finds nothing.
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
    // The 3 is refused and never comes out: the receives give 1, 2 and 4, with 4 fitting once 1
    // was taken.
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

TEST(PendingPass, AtMostOneWaits) {
    PendingPass q;
    EXPECT_FALSE(q.TryReceive());
    EXPECT_TRUE(q.Send());
    EXPECT_FALSE(q.Send());  // already waiting: merged
    EXPECT_EQ(q.Size(), 1u);
    EXPECT_TRUE(q.TryReceive());
    EXPECT_EQ(q.Size(), 0u);
    EXPECT_TRUE(q.Send());  // taken (its pass runs): a new change waits for the next one
    EXPECT_TRUE(q.TryReceive());
    EXPECT_FALSE(q.TryReceive());
}

}  // namespace
}  // namespace vesk::shared
