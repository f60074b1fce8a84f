/*
 * Cleans, decodes and escapes URL paths, escapes text for HTML, and converts HTTP dates both ways.
 * The functions share no state and need no order of calls. Text that cannot be decoded or read as
 * a date gives nullopt, never a partial result.
 */
#include "http/path.hpp"

#include <cstdio>
#include <cstring>
#include <vector>

namespace vesk::http {

std::string CleanPath(std::string_view path) {
    std::string p = path.empty() || path.front() != '/' ? "/" + std::string(path) : std::string(path);
    std::vector<std::string_view> parts;
    // The parts are views into `p`, so `p` must not change until `out` is built.
    std::string_view rest(p);
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const auto part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // A ".." at the root is dropped: "/../a" gives "/a".
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string out;
    for (const auto part : parts) {
        out += '/';
        out += part;
    }
    // Paths such as "/.." leave no parts and do not end in "/", so without this line the result
    // would be empty.
    if (out.empty()) return "/";
    // The input's last byte decides: "/a/b/../" gives "/a/", while "/a/b/.." gives "/a".
    if (p.back() == '/') out += '/';
    return out;
}

namespace {
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::optional<std::string> PercentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Two characters must follow the "%": in "a%4" i is 1 and 1 + 2 reaches the size 3, so it
        // is refused; "a%41" passes and gives "aA".
        if (i + 2 >= text.size()) return std::nullopt;
        const int hi = HexValue(text[i + 1]);
        const int lo = HexValue(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        // Skips the digits, so decoded bytes are not decoded again: "%2541" gives "%41".
        i += 2;
    }
    return out;
}

std::string EscapePath(std::string_view path) {
    static constexpr std::string_view kKeep = "/-._~!$&'()*+,;=:@";
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : path) {
        // Unsigned, so that the shift below gives an index from 0 to 15 for bytes above 0x7F as
        // well: 0xE9 becomes "%E9".
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
            kKeep.find(c) != std::string_view::npos) {
            out += c;
        } else {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 15];
        }
    }
    return out;
}

std::string FormatHttpDate(std::time_t t) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &tm);
    return buf;
}

std::optional<std::time_t> ParseHttpDate(std::string_view text) {
    std::tm tm{};
    const std::string s(text);
    const char* end = strptime(s.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &tm);
    // `end` points past the matched text; anything left over makes the date invalid.
    if (end == nullptr || *end != '\0') return std::nullopt;
    // timegm reads the fields as UTC, where mktime would apply the local time zone.
    return timegm(&tm);
}

std::string HtmlEscape(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&#34;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace vesk::http
