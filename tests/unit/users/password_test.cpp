#include "users/password.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace vesk::users {
namespace {

TEST(Password, HashVerifiesOnlyItsPassword) {
    const auto hash = HashPassword("s3cret");
    EXPECT_TRUE(hash.starts_with("$argon2id$"));
    EXPECT_TRUE(IsPasswordHash(hash));
    EXPECT_NE(hash, HashPassword("s3cret"));  // salted
    EXPECT_EQ(VerifyPassword("s3cret", hash), PasswordMatch::kHashed);
    EXPECT_EQ(VerifyPassword("s3cret ", hash), PasswordMatch::kWrong);
    EXPECT_EQ(VerifyPassword(hash, hash), PasswordMatch::kWrong);
}

TEST(Password, NewHashesUseTheCurrentParametersAndOlderOnesAskForARewrite) {
    EXPECT_TRUE(HashPassword("s3cret").starts_with("$argon2id$v=19$m=19456,t=2,p=1$"));
    // Made with 64 MiB, as hashes were before.
    const std::string old =
        "$argon2id$v=19$m=65536,t=2,p=1$nESRz43nCn1jfsI2+zPuow$bu6/l3mOKM5pze2HGcYBkOHml60ztONamPzIzoBOEQQ";
    EXPECT_EQ(VerifyPassword("pw-alice", old), PasswordMatch::kOutdated);
    EXPECT_EQ(VerifyPassword("pw-alicE", old), PasswordMatch::kWrong);
    EXPECT_TRUE(NeedsRewrite(PasswordMatch::kOutdated));
    EXPECT_TRUE(NeedsRewrite(PasswordMatch::kClear));
    EXPECT_FALSE(NeedsRewrite(PasswordMatch::kHashed));
    EXPECT_FALSE(NeedsRewrite(PasswordMatch::kWrong));
    EXPECT_GE(PasswordHashSlots(), 2u);
    VerifyAgainstDummy("anything");  // refuses quietly
}

TEST(Password, OlderHashesTakeSlotsByTheirMemory) {
    const std::size_t all = PasswordHashSlots();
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
    const std::string current = HashPassword("pw-bob");
    std::vector<PasswordMatch> got(6);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < got.size(); ++i) {
        threads.emplace_back([&, i] { got[i] = i % 2 ? VerifyPassword("pw-alice", old) : VerifyPassword("x", current); });
    }
    for (auto& t : threads) t.join();
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i], i % 2 ? PasswordMatch::kOutdated : PasswordMatch::kWrong) << i;
    }
}

TEST(Password, LegacyClearTextMatchesExactly) {
    EXPECT_FALSE(IsPasswordHash("s3cret"));
    EXPECT_EQ(VerifyPassword("s3cret", "s3cret"), PasswordMatch::kClear);
    EXPECT_EQ(VerifyPassword("S3cret", "s3cret"), PasswordMatch::kWrong);
    EXPECT_EQ(VerifyPassword("s3cre", "s3cret"), PasswordMatch::kWrong);
    EXPECT_EQ(VerifyPassword("s3cret", ""), PasswordMatch::kWrong);
}

}  // namespace
}  // namespace vesk::users
