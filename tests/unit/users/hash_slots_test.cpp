#include "users/hash_slots.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace vesk::users {
namespace {

struct Ask {
    std::string client;
    std::size_t count = 1;
};

/// The indexes of `asks` in the order they were served from `total` slots: the hashes ask one
/// after another, each once the one before is waiting, while every slot is held; then the slots
/// are given back, and each hash gives its own back as soon as it has them.
std::vector<std::size_t> Served(std::size_t total, const std::vector<Ask>& asks) {
    HashSlots slots(total);
    slots.Acquire(total, "holder");
    std::vector<std::uint64_t> order(asks.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < asks.size(); ++i) {
        threads.emplace_back([&, i] {
            order[i] = slots.Acquire(asks[i].count, asks[i].client);
            slots.Release(asks[i].count);
        });
        while (slots.Waiting() < i + 1) std::this_thread::yield();
    }
    slots.Release(total);
    for (auto& t : threads) t.join();
    EXPECT_EQ(slots.Waiting(), 0u);
    std::vector<std::size_t> served(asks.size());
    for (std::size_t i = 0; i < asks.size(); ++i) served[i] = i;
    std::sort(served.begin(), served.end(), [&](std::size_t a, std::size_t b) { return order[a] < order[b]; });
    return served;
}

using Order = std::vector<std::size_t>;

TEST(HashSlots, AddressesTakeTurnsAndEachAddressKeepsItsOrder) {
    struct Case {
        const char* what;
        std::vector<Ask> asks;
        Order served;
    };
    const Case cases[] = {
        {"one address: first come, first served", {{"a"}, {"a"}, {"a"}, {"a"}}, {0, 1, 2, 3}},
        {"an address that comes later is served before the rest of a busy one",
         {{"a"}, {"a"}, {"a"}, {"a"}, {"a"}, {"b"}},
         {0, 5, 1, 2, 3, 4}},
        {"three addresses go round", {{"a"}, {"a"}, {"b"}, {"b"}, {"c"}, {"a"}}, {0, 2, 4, 1, 3, 5}},
        {"an address that was served waits behind the others", {{"a"}, {"b"}, {"a"}, {"c"}}, {0, 1, 3, 2}},
        {"the empty address is one like the others", {{""}, {""}, {"b"}}, {0, 2, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Served(1, c.asks), c.served) << c.what;
        EXPECT_EQ(Served(2, c.asks), c.served) << c.what << ", two slots";
    }
}

TEST(HashSlots, AnAddressThatComesWhileABusyOneIsServedTakesTheNextFreeSlot) {
    // One slot, which a hash of "a" holds while two more of "a" wait, when "b" asks: "b" has the
    // slot next, before the rest of "a". Each hash keeps its slot until `go`.
    HashSlots slots(1);
    EXPECT_EQ(slots.Acquire(1, "x"), 0u);
    std::atomic<bool> go = false;
    std::vector<std::uint64_t> order(4);
    std::vector<std::thread> threads;
    auto ask = [&](std::size_t i, const char* client) {
        threads.emplace_back([&, i, client] {
            order[i] = slots.Acquire(1, client);
            while (!go) std::this_thread::yield();
            slots.Release(1);
        });
        while (slots.Waiting() < threads.size()) std::this_thread::yield();
    };
    ask(0, "a");
    ask(1, "a");
    ask(2, "a");
    slots.Release(1);  // to the first of "a", which keeps it
    EXPECT_EQ(slots.Waiting(), 2u);
    threads.emplace_back([&] {
        order[3] = slots.Acquire(1, "b");
        slots.Release(1);
    });
    while (slots.Waiting() < 3) std::this_thread::yield();
    go = true;
    for (auto& t : threads) t.join();
    EXPECT_EQ(order, (std::vector<std::uint64_t>{1, 3, 4, 2}));
}

TEST(HashSlots, AHashOfSeveralSlotsIsNotOvertakenByThoseOfOne) {
    // The hash in turn waits for all the slots it needs, and those behind it wait although some
    // are free.
    EXPECT_EQ(Served(4, {{"a", 4}, {"b", 1}, {"c", 1}, {"a", 1}}), (Order{0, 1, 2, 3}));
    EXPECT_EQ(Served(4, {{"a", 1}, {"a", 4}, {"b", 1}, {"b", 1}}), (Order{0, 2, 1, 3}));
    EXPECT_EQ(Served(4, {{"a", 9}, {"b", 1}}), (Order{0, 1}));  // more than all takes all
}

TEST(HashSlots, SlotsAreHeldUntilGivenBack) {
    HashSlots slots(2);
    slots.Acquire(1, "a");
    slots.Acquire(1, "b");
    std::thread both([&] { HashSlotLease lease(slots, 2, "c"); });
    while (slots.Waiting() < 1) std::this_thread::yield();
    slots.Release(1);
    EXPECT_EQ(slots.Waiting(), 1u);  // one slot is free; the hash needs two
    slots.Release(1);
    both.join();
    EXPECT_EQ(slots.Waiting(), 0u);
    EXPECT_EQ(slots.Acquire(2, "d"), 3u);  // the lease gave both back; the fourth grant
    slots.Release(2);
}

}  // namespace
}  // namespace vesk::users
