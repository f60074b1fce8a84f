/*
 * Utf8Length decides what is well formed, and the decoder, validator and replacer step through
 * their text by its result, so they agree on every sequence. On a 0 the decoder and replacer emit
 * one U+FFFD and move on a single byte, while the validator stops. Writing goes through
 * AppendUtf8, which also supplies the replacement bytes.
 */
#include "model/utf8.hpp"

namespace vesk::model {

// `s` must not be empty, since the first byte is read before any size check; the callers here loop
// only while bytes remain.
std::size_t Utf8Length(std::string_view s) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b0 = b(0);
    if (b0 < 0x80) return 1;
    std::size_t len = 0;
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        // Only the second byte has a narrowed range: after E0 it starts at A0, as E0 80..9F would
        // be overlong, and after ED it ends at 9F, which keeps out D800..DFFF.
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        // Stray continuation bytes 80..BF, the overlong leads C0 and C1, and F5..FF end here.
        return 0;
    }
    // Must precede the reads below: a sequence cut off by the end of the text counts as malformed.
    if (s.size() < len) return 0;
    if (b(1) < lo || b(1) > hi) return 0;
    for (std::size_t i = 2; i < len; ++i) {
        if (b(i) < 0x80 || b(i) > 0xBF) return 0;
    }
    return len;
}

std::u32string DecodeUtf8(std::string_view text) {
    static constexpr unsigned char kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t len = Utf8Length(text.substr(i));
        if (len == 0) {
            out.push_back(kReplacementChar);
            ++i;
            continue;
        }
        // The mask, indexed by length, strips the lead's marker bits; E2 82 AC gives 2, then 0x82,
        // then 0x20AC.
        char32_t cp = static_cast<unsigned char>(text[i]) & kLeadMask[len];
        for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(cp);
        i += len;
    }
    return out;
}

bool IsValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t len = Utf8Length(s.substr(i));
        if (len == 0) return false;
        i += len;
    }
    return true;
}

std::string ReplaceInvalidUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 16);
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t len = Utf8Length(s.substr(i));
        if (len == 0) {
            AppendUtf8(out, kReplacementChar);
            // Advancing one byte lets a valid sequence right after a bad byte survive; a truncated
            // E2 82 yields two U+FFFD.
            ++i;
        } else {
            out.append(s, i, len);
            i += len;
        }
    }
    return out;
}

void AppendUtf8(std::string& out, char32_t cp) {
    // Replaced before the length is chosen, so a bad value takes the three-byte branch as EF BF
    // BD.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacementChar;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t cp : text) AppendUtf8(out, cp);
    return out;
}

}  // namespace vesk::model
