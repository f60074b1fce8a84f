/*
 * Checks how text is cut into pieces that fit a given width, and how UTF-8 bytes become the
 * characters that are drawn. The split cases measure with a fake font whose widths are multiples
 * of 7, so each expected break can be worked out by hand. The last test joins the two: the split
 * must return the same replaced characters that DrawnChars yields.
 */
#include "pdf/text_split.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pdf/utf8.hpp"

namespace vesk::pdf {
namespace {

// 14-point widths of the test font: ASCII 7, everything else 14.
double Width14(char32_t c) { return c < 0x80 ? 7.0 : 14.0; }

struct SplitCase {
    const char* name;
    std::string text;
    double width;
    std::vector<std::string> pieces;
};

TEST(SplitText, Cases) {
    // "aa bb cc" at 42 fits six characters; the next one overflows, so the cut goes back to the
    // last blank, which is dropped. In "abcd efg" at 28 the blank itself overflows and no earlier
    // blank exists, so it starts the next piece.
    const SplitCase cases[] = {
        {"empty text gives no piece", "", 100, {}},
        {"fits whole", "abc", 21, {"abc"}},
        {"chinese between characters", "一二三四五六七", 42, {"一二三", "四五六", "七"}},
        {"chinese exact fit stays", "一二", 28, {"一二"}},
        {"english at the last blank", "aa bb cc", 42, {"aa bb", "cc"}},
        {"blank dropped at the break", "aaa bbb", 35, {"aaa", "bbb"}},
        {"word longer than the width", "abcdefgh ij", 28, {"abcd", "efgh", " ij"}},
        {"blank as the first character is no break point", " abcdef", 28, {" abc", "def"}},
        {"line feed ends a piece", "ab\ncd", 100, {"ab", "cd"}},
        {"two line feeds give an empty piece", "ab\n\ncd", 100, {"ab", "", "cd"}},
        {"trailing line feed adds nothing", "ab\n", 100, {"ab"}},
        {"line feed alone", "\n", 100, {""}},
        {"char wider than the width stands alone", "一二a", 10, {"一", "二", "a"}},
        {"mixed chinese and latin", "井深 1234 m", 42, {"井深", "1234 m"}},
        {"blank at the overflow starts the next piece", "abcd efg", 28, {"abcd", " efg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SplitText(c.text, c.width, Width14), c.pieces);
    }
}

TEST(Utf8, MalformedBytesBecomeReplacementCharacters) {
    // E4 B8 begins a three-byte character whose last byte is absent; each of the two bytes gives
    // its own U+FFFD.
    EXPECT_EQ(DrawnChars("a\xE4\xB8"), (std::u32string{U'a', 0xFFFD, 0xFFFD}));
    EXPECT_EQ(DrawnChars("\xC0\xAF"), (std::u32string{0xFFFD, 0xFFFD}));  // overlong
    EXPECT_EQ(DrawnChars("\xED\xA0\x80").size(), 3u);                     // surrogate
    const std::string mixed = "井W-1：\xF0\x9F\x98\x80";
    EXPECT_EQ(EncodeUtf8(DrawnChars(mixed)), mixed);
}

TEST(Utf8, NoncharactersAreDrawnAsReplacementCharacters) {
    const std::pair<char32_t, char32_t> cases[] = {
        {0xFDCF, 0xFDCF},     {0xFDD0, 0xFFFD},   {0xFDEF, 0xFFFD},   {0xFDF0, 0xFDF0},
        {0xFFFD, 0xFFFD},     {0xFFFE, 0xFFFD},   {0xFFFF, 0xFFFD},   {0x1FFFD, 0x1FFFD},
        {0x1FFFE, 0xFFFD},    {0x1FFFF, 0xFFFD},  {0x10000, 0x10000}, {0xEFFFF, 0xFFFD},
        {0x10FFFD, 0x10FFFD}, {0x10FFFE, 0xFFFD}, {0x10FFFF, 0xFFFD}, {U'\uE000', U'\uE000'},
    };
    for (const auto& [stored, drawn] : cases) {
        const std::u32string text{U'a', stored, U'b'};
        EXPECT_EQ(DrawnChars(EncodeUtf8(text)), (std::u32string{U'a', drawn, U'b'}))
            << std::hex << static_cast<std::uint32_t>(stored);
    }
    // The split draws and measures the same characters.
    EXPECT_EQ(SplitText("a\xEF\xBF\xBE\xEF\xBF\xBFz", 100, Width14),
              std::vector<std::string>{"a\xEF\xBF\xBD\xEF\xBF\xBDz"});
}

}  // namespace
}  // namespace vesk::pdf
