#pragma once
// UTF-8 reading and writing shared by the JSON codec, the database layer and the reports, so that
// every part of the server agrees on what is well formed and what becomes U+FFFD.
#include <cstddef>
#include <string>
#include <string_view>

namespace vesk::model {

/// The code point that stands in for malformed text.
inline constexpr char32_t kReplacementChar = 0xFFFD;

/// Length of the well-formed UTF-8 sequence at the start of `s`, or 0 when its first byte begins
/// none (overlong forms, surrogates and code points beyond U+10FFFF are not well formed).
std::size_t Utf8Length(std::string_view s);

/// Code points of a UTF-8 text; each byte that begins no well-formed sequence becomes U+FFFD, so
/// any stored text can be converted, measured and drawn.
std::u32string DecodeUtf8(std::string_view text);

/// True when every byte of the text belongs to a well-formed UTF-8 sequence.
bool IsValidUtf8(std::string_view s);

/// The text with every byte that begins no well-formed sequence replaced by U+FFFD, the rule of
/// DecodeUtf8, without decoding what is well formed.
std::string ReplaceInvalidUtf8(std::string_view s);

/// True for Unicode's noncharacters: U+FDD0..U+FDEF and the last two code points of every plane
/// (U+FFFE, U+FFFF, U+1FFFE ... U+10FFFF).
constexpr bool IsNoncharacter(char32_t cp) { return (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE; }

/// Appends the UTF-8 form of a code point (surrogates and values past U+10FFFF as U+FFFD).
void AppendUtf8(std::string& out, char32_t cp);

/// UTF-8 form of code points (surrogates and values past U+10FFFF become U+FFFD).
std::string EncodeUtf8(std::u32string_view text);

}  // namespace vesk::model
