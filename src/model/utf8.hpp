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

/// Appends the UTF-8 form of a code point (surrogates and values past U+10FFFF as U+FFFD).
void AppendUtf8(std::string& out, char32_t cp);

/// UTF-8 form of code points (surrogates and values past U+10FFFF become U+FFFD).
std::string EncodeUtf8(std::u32string_view text);

}  // namespace vesk::model
