/*
 * Checks the built-in account tables and the bounded queue. Lookups answer nullopt for an unknown
 * key, and the queue makes a sender wait while it is full.
 */
#include <gtest/gtest.h>

#include <thread>

#include "core/accounts.hpp"
#include "core/battery_queues.hpp"
#include "core/config.hpp"

namespace vesk::core {
namespace {

TEST(SpeUsers, BuiltInTableWithConfiguredAccounts) {
    Settings settings;
    // The configured value replaces the account for this one key; the others map to themselves,
    // and case matters.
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

TEST(BoundedQueue, SenderWaitsForRoomAndOrderIsKept) {
    BoundedQueue<int> q(2);
    q.Send(1);
    q.Send(2);
    std::thread sender([&q] { q.Send(3); });  // full: waits until a message is taken
    EXPECT_EQ(q.TryReceive(), 1);
    // Joining first guarantees that 3 is in the queue, so the size is back at 2 and not still 1.
    sender.join();
    EXPECT_EQ(q.Size(), 2u);
    EXPECT_EQ(q.TryReceive(), 2);
    EXPECT_EQ(q.TryReceive(), 3);
    EXPECT_EQ(q.TryReceive(), std::nullopt);
}

}  // namespace
}  // namespace vesk::core
