/*
 * Cuts a text into pieces in one pass over its drawable characters, keeping the current piece and
 * its running width side by side. Both are reset or measured again whenever a piece is closed.
 */
#include "pdf/text_split.hpp"

#include "pdf/utf8.hpp"

namespace vesk::pdf {

std::vector<std::string> SplitText(std::string_view text, double width, const CharWidth& char_width) {
    std::vector<std::string> pieces;
    const std::u32string chars = DrawnChars(text);
    std::u32string piece;
    double piece_width = 0;
    auto measure = [&](std::u32string_view s) {
        double w = 0;
        for (char32_t c : s) w += char_width(c);
        return w;
    };
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        if (c == U'\n') {
            pieces.push_back(EncodeUtf8(piece));
            piece.clear();
            piece_width = 0;
            continue;
        }
        const double w = char_width(c);
        // An empty piece takes any character; without this test one wider than the width would be
        // retried forever.
        if (!piece.empty() && piece_width + w > width) {
            const auto blank = piece.rfind(U' ');
            if (blank != std::u32string::npos && blank > 0) {
                pieces.push_back(EncodeUtf8(piece.substr(0, blank)));
                piece.erase(0, blank + 1);
                // With width 5 and unit characters, "ab cdef" overflows at e: "ab" is stored and
                // "cd" stays with width 2.
                piece_width = measure(piece);
            } else {
                pieces.push_back(EncodeUtf8(piece));
                piece.clear();
                piece_width = 0;
            }
            --i;  // the overflowing character is tried again against the new piece
            continue;
        }
        piece.push_back(c);
        piece_width += w;
    }
    if (!piece.empty()) pieces.push_back(EncodeUtf8(piece));
    return pieces;
}

}  // namespace vesk::pdf
