/*
 * Pins path cleaning, percent decoding and HTTP dates with small tables. Going up from the root
 * stays at the root, and a trailing slash survives cleaning.
 */
#include <gtest/gtest.h>

#include "http/path.hpp"

namespace vesk::http {
namespace {

TEST(HttpPath, CleanPath) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "/"},          {"test", "/test"},    {"/test", "/test"},   {"//a//b/", "/a/b/"},
        {"/a/./b", "/a/b"}, {"/a/b/..", "/a"},    {"/a/b/../", "/a/"},  {"/a/../..", "/"},
        {"/..", "/"},       {"/file/", "/file/"}, {"/file/../x", "/x"}, {"/a/..b/c.", "/a/..b/c."},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(CleanPath(in), out) << in;
}

TEST(HttpPath, PercentDecode) {
    // A plus sign stays a plus here, unlike in form values, and %2F turns into a real slash.
    // Cut-off or non-hex escapes give no value.
    EXPECT_EQ(PercentDecode("/a%2Fb%2e%2E+c"), "/a/b..+c");
    EXPECT_EQ(PercentDecode("%00"), std::string(1, '\0'));
    for (const std::string bad : {"%", "%4", "%zz", "a%g1"}) EXPECT_FALSE(PercentDecode(bad)) << bad;
}

TEST(HttpPath, HttpDateRoundTrip) {
    EXPECT_EQ(FormatHttpDate(0), "Thu, 01 Jan 1970 00:00:00 GMT");
    EXPECT_EQ(ParseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777);
    EXPECT_FALSE(ParseHttpDate("yesterday"));
}

}  // namespace
}  // namespace vesk::http
