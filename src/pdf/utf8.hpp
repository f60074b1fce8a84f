#pragma once
// The reports measure, split and draw text by code points with the model's UTF-8 rules.
#include <string>
#include <string_view>

#include "model/utf8.hpp"

namespace vesk::pdf {

using model::EncodeUtf8;

/// The characters of a report text as they are measured and drawn: bytes that begin no UTF-8
/// sequence and Unicode noncharacters become U+FFFD. The PDF writer refuses a text that holds a
/// noncharacter, so one stored value would otherwise lose the whole report; measuring and drawing
/// go through this one function, so the dry run counts what the document shows.
inline std::u32string DrawnChars(std::string_view text) {
    std::u32string chars = model::DecodeUtf8(text);
    for (char32_t& c : chars) {
        if (model::IsNoncharacter(c)) c = model::kReplacementChar;
    }
    return chars;
}

}  // namespace vesk::pdf
