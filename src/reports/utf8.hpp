#pragma once
#include <string>
#include <string_view>

namespace vesk::reports {

/// Code points of a UTF-8 text; each byte of a malformed sequence becomes U+FFFD, so any
/// stored text can be measured and drawn.
std::u32string DecodeUtf8(std::string_view text);

/// UTF-8 form of code points (surrogates and values past U+10FFFF become U+FFFD).
std::string EncodeUtf8(std::u32string_view text);

}  // namespace vesk::reports
