#include "users/password.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace vesk::users {
namespace {

TEST(Password, HashVerifiesOnlyItsPassword) {
    const auto hash = HashPassword("s3cret", "");
    EXPECT_TRUE(hash.starts_with("$argon2id$"));
    EXPECT_TRUE(IsPasswordHash(hash));
    EXPECT_NE(hash, HashPassword("s3cret", ""));  // salted
    EXPECT_EQ(VerifyPassword("s3cret", hash), PasswordMatch::kHashed);
    EXPECT_EQ(VerifyPassword("s3cret ", hash), PasswordMatch::kWrong);
    // Typing the stored hash itself must fail: once the stored value is a hash, it is not compared
    // as clear text.
    EXPECT_EQ(VerifyPassword(hash, hash), PasswordMatch::kWrong);
}

TEST(Password, NewHashesUseTheCurrentParametersAndOlderOnesAskForARewrite) {
    // m is in KiB, so 19456 is 19 MiB; t is the number of passes and p the parallelism.
    EXPECT_TRUE(HashPassword("s3cret", "").starts_with("$argon2id$v=19$m=19456,t=2,p=1$"));
    // Made with 64 MiB, as hashes were before.
    const std::string old =
        "$argon2id$v=19$m=65536,t=2,p=1$nESRz43nCn1jfsI2+zPuow$bu6/l3mOKM5pze2HGcYBkOHml60ztONamPzIzoBOEQQ";
    // kOutdated means the password is right but the parameters are not the current ones; a wrong
    // password gives kWrong whatever the parameters.
    EXPECT_EQ(VerifyPassword("pw-alice", old), PasswordMatch::kOutdated);
    EXPECT_EQ(VerifyPassword("pw-alicE", old), PasswordMatch::kWrong);
    // A rewrite follows a match alone, since only then is the typed password known to be the right
    // one to hash again.
    EXPECT_TRUE(NeedsRewrite(PasswordMatch::kOutdated));
    EXPECT_TRUE(NeedsRewrite(PasswordMatch::kClear));
    EXPECT_FALSE(NeedsRewrite(PasswordMatch::kHashed));
    EXPECT_FALSE(NeedsRewrite(PasswordMatch::kWrong));
    EXPECT_GE(PasswordHashSlots(), 2u);
    VerifyAgainstDummy("anything", {}, "");  // refuses quietly
}

TEST(Password, OlderHashesTakeSlotsByTheirMemory) {
    const std::size_t all = PasswordHashSlots();
    // One slot covers 19456 KiB, rounded up and capped at the total: 19457 needs 2, and 65536 /
    // 19456 is about 3.4 and needs 4. The 4194304 case wants more than there are and takes them
    // all. Text without a readable m counts as one slot.
    const std::pair<std::string_view, std::size_t> cases[] = {
        {"$argon2id$v=19$m=19456,t=2,p=1$c2FsdA$aGFzaA", 1},
        {"$argon2id$v=19$m=4096,t=3,p=1$c2FsdA$aGFzaA", 1},
        {"$argon2id$v=19$m=19457,t=2,p=1$c2FsdA$aGFzaA", 2},
        {"$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA", std::min<std::size_t>(4, all)},
        {"$argon2id$v=19$m=4194304,t=1,p=1$c2FsdA$aGFzaA", all},
        {"$argon2id$v=19$t=2,p=1$c2FsdA$aGFzaA", 1},
        {"$argon2id$v=19$m=,t=2$", 1},
    };
    for (const auto& [stored, slots] : cases) {
        EXPECT_EQ(HashSlotsFor(stored), slots) << stored;
    }
}

TEST(Password, HashesOfBothSizesVerifiedAtOnceAllFinish) {
    const std::string old =
        "$argon2id$v=19$m=65536,t=2,p=1$nESRz43nCn1jfsI2+zPuow$bu6/l3mOKM5pze2HGcYBkOHml60ztONamPzIzoBOEQQ";
    const std::string current = HashPassword("pw-bob", "");
    std::vector<PasswordMatch> got(6);
    std::vector<std::thread> threads;
    // Odd threads verify the 64 MiB hash, which needs several slots at once, and even ones the
    // current hash, which needs one. If a hash could keep some slots while waiting for more, the
    // threads might block each other and the joins would hang.
    for (std::size_t i = 0; i < got.size(); ++i) {
        threads.emplace_back(
            [&, i] { got[i] = i % 2 ? VerifyPassword("pw-alice", old) : VerifyPassword("x", current); });
    }
    for (auto& t : threads) t.join();
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i], i % 2 ? PasswordMatch::kOutdated : PasswordMatch::kWrong) << i;
    }
}

// Stored hashes of two older parameter sets, one that libsodium refuses, and the sets' parameters.
const std::string kLegacy =
    "$argon2id$v=19$m=65536,t=2,p=1$nESRz43nCn1jfsI2+zPuow$bu6/l3mOKM5pze2HGcYBkOHml60ztONamPzIzoBOEQQ";  // "pw-alice"
const std::string kArgon2i =
    "$argon2i$v=19$m=8192,t=3,p=1$LVcTOGOqiXpX83ouxkIKdw$zswXj7OHtFgL3rmHwszi6aPR9mguxrNNIcOKDcFqCVc";
const std::string kUnverifiable = "$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA";
// A parameter set is written as the start of a hash up to and including the "$" before the salt.
// HashParameters returns this form, and StandIns and CheckPassword take it.
constexpr const char* kLegacyParams = "$argon2id$v=19$m=65536,t=2,p=1$";
constexpr const char* kArgon2iParams = "$argon2i$v=19$m=8192,t=3,p=1$";
constexpr const char* kCurrentParams = "$argon2id$v=19$m=19456,t=2,p=1$";

TEST(Password, ParametersAreReadOnlyFromHashesThatCanBeVerified) {
    const std::string current = HashPassword("pw", "");
    // kLegacy.substr(31) drops the 31 characters of kLegacyParams and leaves a valid salt and
    // digest, so in those cases the altered field alone causes the refusal.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {current, kCurrentParams},
        {kLegacy, kLegacyParams},
        {kArgon2i, kArgon2iParams},
        {"pw-legacy", std::nullopt},                                             // clear text
        {"", std::nullopt},                                                      // empty clear text
        {"$argon2id$v=19$m=65536,t=2,p=1$", std::nullopt},                       // no salt or digest
        {kUnverifiable, std::nullopt},                                           // salt and digest too short
        {kLegacy + " ", std::nullopt},                                           // trailing blank
        {"$argon2id$v=16$m=65536,t=2,p=1$" + kLegacy.substr(31), std::nullopt},  // unknown version
        {"$argon2id$v=19$m=65536,t=0,p=1$" + kLegacy.substr(31), std::nullopt},  // no pass
        {"$argon2x$v=19$m=65536,t=2,p=1$" + kLegacy.substr(31), std::nullopt},   // unknown algorithm
    };
    for (const auto& [stored, params] : cases) {
        EXPECT_EQ(HashParameters(stored), params) << stored;
        // What yields no parameters never matches: libsodium refuses it before any work.
        if (!params) {
            EXPECT_EQ(VerifyPassword("pw-alice", stored), PasswordMatch::kWrong) << stored;
        }
    }
}

TEST(Password, OtherParametersAreEverySetBesideTheCurrentOneOnce) {
    const std::string current = HashPassword("pw", "");
    struct Case {
        std::vector<std::string> stored;
        std::vector<std::string> other;
    };
    const Case cases[] = {
        {{}, {}},
        {{current, current, "pw-legacy", ""}, {}},
        {{current, kLegacy, kLegacy, "pw-legacy", kUnverifiable}, {kLegacyParams}},
        // A cheaper set is paid for as well: every check computes one hash of each set.
        {{kLegacy, kArgon2i, current}, {kArgon2iParams, kLegacyParams}},
        {{"pw-legacy", "$argon2id$broken"}, {}},
    };
    for (const auto& c : cases) {
        // Order counts in this comparison: kLegacy is stored before kArgon2i, yet kArgon2iParams
        // is expected first. That is string order, as "$" sorts before "d". Clear text and hashes
        // that cannot be verified add no set.
        EXPECT_EQ(OtherHashParameters(c.stored), c.other) << ::testing::PrintToString(c.stored);
    }
}

TEST(Password, EveryCheckComputesOneHashOfEachSetInUse) {
    const std::vector<std::string> none;
    const std::vector<std::string> legacy = {kLegacyParams};
    const std::vector<std::string> both = {kArgon2iParams, kLegacyParams};
    // Stored values of every kind; the empty one stands for a name without an account.
    const std::string stored_values[] = {HashPassword("pw", ""), kLegacy, kArgon2i, "pw-legacy", kUnverifiable, ""};
    // The work must be the same for a hash, clear text or no account, so that the time a check
    // takes does not depend on which one is stored.
    for (const auto* other : {&none, &legacy, &both}) {
        for (const auto& stored : stored_values) {
            // A multiset keeps duplicates, so a parameter set computed twice fails the comparison
            // instead of going unnoticed.
            std::multiset<std::string> computed;
            const auto own = HashParameters(stored);
            if (own) computed.insert(*own);
            for (const auto& stand_in : StandIns(stored, *other)) {
                const auto params = HashParameters(stand_in);  // libsodium reads it, so verifying it does the work
                ASSERT_TRUE(params) << stand_in;
                computed.insert(*params);
            }
            std::multiset<std::string> in_use(other->begin(), other->end());
            // The current set is added by hand because the lists of other sets leave it out, and a
            // check pays for it even when no stored hash uses it.
            in_use.insert(kCurrentParams);
            // A stored hash of a set that was not read yet is verified beside a stand-in of every set.
            if (own && !in_use.contains(*own)) in_use.insert(*own);
            EXPECT_EQ(computed, in_use) << stored << " / " << other->size();
        }
    }
}

TEST(Password, ChecksAnswerAsTheStoredValueAloneAlsoAllAtOnce) {
    const std::string current = HashPassword("pw-bob", "");
    const std::vector<std::string> legacy = {kLegacyParams};
    struct Case {
        std::string typed, stored;
        PasswordMatch match;
    };
    const Case cases[] = {
        {"pw-alice", kLegacy, PasswordMatch::kOutdated},   {"pw-bob", kLegacy, PasswordMatch::kWrong},
        {"pw-bob", current, PasswordMatch::kHashed},       {"pw-alice", current, PasswordMatch::kWrong},
        {"pw-legacy", "pw-legacy", PasswordMatch::kClear}, {"pw-alice", "pw-legacy", PasswordMatch::kWrong},
    };
    // Each check holds the hashing slots of its largest hash while it runs; all of them finish.
    std::vector<PasswordMatch> got(std::size(cases));
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < got.size(); ++i) {
        // i is captured by value because the loop changes it while threads run. Each thread writes
        // its own element of got, which was sized beforehand, so no lock is needed; the results
        // are read after the joins.
        threads.emplace_back([&, i] { got[i] = CheckPassword(cases[i].typed, cases[i].stored, legacy, ""); });
    }
    threads.emplace_back([&] { VerifyAgainstDummy("pw-alice", legacy, ""); });  // refuses quietly
    for (auto& t : threads) t.join();
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i], cases[i].match) << cases[i].typed << " / " << cases[i].stored;
    }
}

TEST(Password, LegacyClearTextMatchesExactly) {
    // A stored value that is not a hash is compared as clear text, with case and full length: the
    // prefix "s3cre" is not enough. A match gives kClear, which asks for a rewrite as a hash.
    EXPECT_FALSE(IsPasswordHash("s3cret"));
    EXPECT_EQ(VerifyPassword("s3cret", "s3cret"), PasswordMatch::kClear);
    EXPECT_EQ(VerifyPassword("S3cret", "s3cret"), PasswordMatch::kWrong);
    EXPECT_EQ(VerifyPassword("s3cre", "s3cret"), PasswordMatch::kWrong);
    EXPECT_EQ(VerifyPassword("s3cret", ""), PasswordMatch::kWrong);
}

}  // namespace
}  // namespace vesk::users
