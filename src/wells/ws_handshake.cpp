/*
 * Decides whether a WebSocket opening handshake may go on and builds the bytes of the answer when
 * it may not. CheckHandshake runs its checks in order and returns at the first failure; header
 * lists pass through JoinedHeader and ForEachItem, while the URI checks hand back a reason that
 * becomes the refusal's text. ServeWs writes RefusalBytes for a refusal, and asks for
 * OfferedSubprotocol after the checks have passed, since that function relies on the limit of one
 * offered item. The functions share no state.
 */
#include "wells/ws_handshake.hpp"

#include <cctype>

namespace vesk::wells {
namespace {

// Folds ASCII letters alone, so the result does not depend on the locale and other bytes must
// match exactly.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

/// Every value of a header (without regard to case), joined by commas as one list.
std::string JoinedHeader(const http::Request& req, std::string_view name, bool& present) {
    std::string joined;
    // Tells a missing header from one sent with an empty value, as both leave the joined text
    // empty.
    present = false;
    for (const auto& [n, v] : req.headers) {
        if (!IEquals(n, name)) continue;
        if (present) joined += ',';
        joined += v;
        present = true;
    }
    return joined;
}

/// Calls fn with each trimmed item of a comma-separated list.
template <class Fn>
void ForEachItem(std::string_view list, Fn fn) {
    for (;;) {
        const auto comma = list.find(',');
        // Without a comma the count is npos and the item is the whole rest. An empty list
        // therefore still gives one empty item, and "a,,b" gives three.
        fn(Trim(list.substr(0, comma)));
        if (comma == std::string_view::npos) return;
        list.remove_prefix(comma + 1);
    }
}

// Compares whole items, so "keep-alive, Upgrade" holds the token "upgrade" but "upgrade-x" does
// not.
bool HasToken(const http::Request& req, std::string_view header, std::string_view token) {
    bool present = false;
    const std::string list = JoinedHeader(req, header, present);
    bool found = false;
    ForEachItem(list, [&](std::string_view item) { found = found || IEquals(item, token); });
    return found;
}

// The cast is needed because the ctype functions are undefined for negative char values.
bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
bool IsUnreserved(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '.' || c == '_' || c == '~';
}
bool IsSubDelim(char c) { return std::string_view("!$&'()*+,;=").find(c) != std::string_view::npos; }

/// The first bad percent escape of a text, or empty.
std::string BadEscape(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') continue;
        // The length test comes first so that a cut-off escape is not read past its end: "%4" has
        // size 2, fails at once and is returned as it stands.
        if (i + 2 >= s.size() || !IsHex(s[i + 1]) || !IsHex(s[i + 2])) return std::string(s.substr(i, 3));
    }
    return {};
}

std::optional<std::string> CheckHost(std::string_view host) {
    // The last '@' ends the userinfo; an earlier one falls inside it and is refused there, as '@'
    // is not an allowed character.
    if (const auto at = host.rfind('@'); at != std::string_view::npos) {
        for (const char c : host.substr(0, at)) {
            if (!IsUnreserved(c) && !IsSubDelim(c) && c != ':' && c != '%') return "invalid userinfo";
        }
        if (const auto bad = BadEscape(host.substr(0, at)); !bad.empty()) return "invalid URL escape \"" + bad + "\"";
        host.remove_prefix(at + 1);
    }
    std::string_view port;
    if (!host.empty() && host.front() == '[') {
        const auto close = host.find(']');
        if (close == std::string_view::npos) return "missing ']' in host";
        // For "[::1]:80" the bracket closes at index 4, which leaves "::1" to check here and ":80"
        // as the port.
        for (const char c : host.substr(1, close - 1)) {
            if (!IsHex(c) && c != ':' && c != '.')
                return "invalid character \"" + std::string(1, c) + "\" in host name";
        }
        port = host.substr(close + 1);
        if (!port.empty() && port.front() != ':') return "invalid port \"" + std::string(port) + "\" after host";
    } else {
        // Splitting at the last colon leaves any earlier one in the name, where it is refused:
        // "a:b:80" fails on ':'. With no colon the whole host is the name.
        const auto colon = host.rfind(':');
        if (colon != std::string_view::npos) port = host.substr(colon);
        const auto name = host.substr(0, colon);
        for (const char c : name) {
            if (!IsUnreserved(c) && !IsSubDelim(c) && c != '%') {
                return "invalid character \"" + std::string(1, c) + "\" in host name";
            }
        }
        if (const auto bad = BadEscape(name); !bad.empty()) return "invalid URL escape \"" + bad + "\"";
    }
    // Starts after the colon, so a bare ":" passes as an empty port; digits are checked, but not
    // the number's range.
    for (std::size_t i = 1; i < port.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(port[i]))) {
            return "invalid port \"" + std::string(port) + "\" after host";
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> CheckWsUri(std::string_view host, std::string_view target) {
    const std::string uri = "ws://" + std::string(host) + std::string(target);
    // The joined URI serves the message alone; host and target are checked separately.
    const auto fail = [&](const std::string& why) { return "parse \"" + uri + "\": " + why; };
    if (auto why = CheckHost(host)) return fail(*why);
    for (const char c : target) {
        // Compared as unsigned, so bytes from 0x80 up pass instead of counting as negative where
        // char is signed.
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return fail("invalid control character in URL");
    }
    if (const auto bad = BadEscape(target); !bad.empty()) return fail("invalid URL escape \"" + bad + "\"");
    return std::nullopt;
}

bool IsAbsoluteUriOrPath(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    }
    if (text.front() == '/') return true;
    if (!std::isalpha(static_cast<unsigned char>(text.front()))) return false;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ':') return true;
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    }
    return false;
}

// The order decides the answer: a POST without upgrade headers gets 405, not 400.
std::optional<HandshakeRefusal> CheckHandshake(const http::Request& req) {
    if (req.method != "GET") return HandshakeRefusal{405, {}, "bad method"};
    if (!IEquals(req.Header("Upgrade"), "websocket") || !HasToken(req, "Connection", "upgrade")) {
        return HandshakeRefusal{400, {}, "not websocket protocol"};
    }
    if (req.Header("Sec-Websocket-Key").empty()) return HandshakeRefusal{400, {}, "mismatch challenge/response"};
    if (req.Header("Sec-WebSocket-Version") != "13") {
        return HandshakeRefusal{400, "Sec-WebSocket-Version: 13", "missing or bad WebSocket Version"};
    }
    std::string_view target = req.target;
    if (target.empty() || target.front() != '/') {
        const auto scheme_end = target.find("://");
        const auto slash = scheme_end == std::string_view::npos ? scheme_end : target.find('/', scheme_end + 3);
        target = slash == std::string_view::npos ? std::string_view("/") : target.substr(slash);
    }
    if (auto why = CheckWsUri(req.Header("Host"), target)) return HandshakeRefusal{400, {}, *why};
    if (!IsAbsoluteUriOrPath(req.Header("Origin"))) return HandshakeRefusal{403, {}, {}};
    bool present = false;
    const std::string protocols = JoinedHeader(req, "Sec-WebSocket-Protocol", present);
    // Empty items count too, so "chat," offers two and is refused.
    int offered = 0;
    if (present) ForEachItem(protocols, [&](std::string_view) { ++offered; });
    if (offered > 1) return HandshakeRefusal{400, {}, {}};
    return std::nullopt;
}

std::string RefusalBytes(const HandshakeRefusal& refusal) {
    std::string reason;
    switch (refusal.status) {
        case 403:
            reason = "Forbidden";
            break;
        case 405:
            reason = "Method Not Allowed";
            break;
        default:
            reason = "Bad Request";
            break;
    }
    std::string out = "HTTP/1.1 " + std::to_string(refusal.status) + " " + reason + "\r\n";
    // The header is stored without a line ending, which is added here; the empty line below
    // follows even when there is no text.
    if (!refusal.header.empty()) out += refusal.header + "\r\n";
    return out + "\r\n" + refusal.text;
}

std::string OfferedSubprotocol(const http::Request& req) {
    bool present = false;
    const std::string protocols = JoinedHeader(req, "Sec-WebSocket-Protocol", present);
    // Trims the joined list as a whole, which is a single name because CheckHandshake refuses more
    // than one item.
    return std::string(Trim(protocols));
}

}  // namespace vesk::wells
