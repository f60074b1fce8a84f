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

TEST(Password, LegacyClearTextMatchesExactly) {
    EXPECT_FALSE(IsPasswordHash("s3cret"));
    EXPECT_EQ(VerifyPassword("s3cret", "s3cret"), PasswordMatch::kClear);
    EXPECT_EQ(VerifyPassword("S3cret", "s3cret"), PasswordMatch::kWrong);
    EXPECT_EQ(VerifyPassword("s3cre", "s3cret"), PasswordMatch::kWrong);
    EXPECT_EQ(VerifyPassword("s3cret", ""), PasswordMatch::kWrong);
}

}  // namespace
}  // namespace vesk::users
