#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::pdf {

/// Width of one character in points.
using CharWidth = std::function<double(char32_t)>;

/// Splits a UTF-8 text into pieces no wider than width: characters join the current piece while
/// it plus the next character fit; on overflow the piece ends at its last blank after its first
/// character (the blank is dropped), else before the overflowing character; a line feed ends a
/// piece and is dropped. Every piece holds at least one character, so a character wider than the
/// width stands alone. An empty text gives no piece.
std::vector<std::string> SplitText(std::string_view text, double width, const CharWidth& char_width);

}  // namespace vesk::pdf
