#include "users/password.hpp"

#include <gtest/gtest.h>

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

TEST(Password, LegacyClearTextMatchesExactly) {
    EXPECT_FALSE(IsPasswordHash("s3cret"));
    EXPECT_EQ(VerifyPassword("s3cret", "s3cret"), PasswordMatch::kClear);
    EXPECT_EQ(VerifyPassword("S3cret", "s3cret"), PasswordMatch::kWrong);
    EXPECT_EQ(VerifyPassword("s3cre", "s3cret"), PasswordMatch::kWrong);
    EXPECT_EQ(VerifyPassword("s3cret", ""), PasswordMatch::kWrong);
}

}  // namespace
}  // namespace vesk::users
