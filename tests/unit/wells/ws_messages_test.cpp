/*
 * Pins both text ends of the live feed: decoding a subscribe command from JSON, and writing rows
 * out as a log line. Decoding returns an optional and reports a refusal through an error string.
 */
#include "wells/ws_messages.hpp"

#include <gtest/gtest.h>

namespace vesk::wells {
namespace {

TEST(WsSubscribeCmd, KeysMatchInAnyCaseAndWrongKindsAreRefused) {
    struct Case {
        std::string payload;
        bool ok;
        std::string id, user, lang;
    };
    // Missing and null fields decode to empty text. A lone surrogate becomes U+FFFD, the bytes EF
    // BF BD; its literal is split before "en" because the e would otherwise be read as another hex
    // digit.
    const Case cases[] = {
        {R"({"id":"W1","User":"amy","lang":"en"})", true, "W1", "amy", "en"},
        {R"({"ID":"W1","user":"amy","LANG":"en","extra":[1,2]})", true, "W1", "amy", "en"},
        {R"({"id":"W1"})", true, "W1", "", ""},
        {R"({"id":null,"lang":"en"})", true, "", "", "en"},
        {"null", true, "", "", ""},
        {R"({"id":"W\ud83d","lang":"\udc00en"})", true, "W\xEF\xBF\xBD", "",
         "\xEF\xBF\xBD"
         "en"},
        {R"({"id":5})", false, "", "", ""},
        {R"({"id":"W1","user":true})", false, "", "", ""},
        {R"(["W1"])", false, "", "", ""},
        {R"("W1")", false, "", "", ""},
        {"not json", false, "", "", ""},
        {"", false, "", "", ""},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto cmd = DecodeSubscribeCmd(c.payload, error);
        ASSERT_EQ(cmd.has_value(), c.ok) << c.payload;
        // A refusal must carry a message, and there is no command to read after it.
        if (!cmd) {
            EXPECT_FALSE(error.empty()) << c.payload;
            continue;
        }
        EXPECT_EQ(cmd->ID, c.id) << c.payload;
        EXPECT_EQ(cmd->User, c.user) << c.payload;
        EXPECT_EQ(cmd->Lang, c.lang) << c.payload;
    }
}

TEST(WsMsg, RowsOfAFailedSendAsTheLogShowsThem) {
    LiveRow row{"2024-03-07 10:00:01", 1234.5f, "INC", "12.35", 0.1f, "W1", "7", 0, "deg"};
    LiveRow big = row;
    // These floats switch to exponent form, 1.5e+06 and 1e-05, while 1234.5 and 0.1 in the first
    // row print plainly.
    big.welldepth = 1500000.0f;
    big.precision = 0.00001f;
    EXPECT_EQ(RowsLogText({}), "[]");
    EXPECT_EQ(RowsLogText({row, big}),
              "[{2024-03-07 10:00:01 1234.5 INC 12.35 0.1 W1 7 0 deg} "
              "{2024-03-07 10:00:01 1.5e+06 INC 12.35 1e-05 W1 7 0 deg}]");
}

}  // namespace
}  // namespace vesk::wells
