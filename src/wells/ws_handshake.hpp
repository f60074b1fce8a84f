#pragma once
// The checks of a WebSocket opening handshake that run before the upgrade is accepted, in their
// fixed order, with the bare answer of each refusal.
#include <optional>
#include <string>
#include <string_view>

#include "http/types.hpp"

namespace vesk::wells {

/// Why a handshake is refused: the status, an optional header and the text of the answer.
struct HandshakeRefusal {
    int status = 400;
    std::string header;  ///< "Name: value", or empty
    std::string text;
};

/// Checks the method, the upgrade headers, the key, the version, the URI that the host and the
/// target form, the Origin (present, and an absolute URI or absolute path; never compared with
/// the host) and that at most one sub-protocol is offered. Nothing when the handshake may proceed.
std::optional<HandshakeRefusal> CheckHandshake(const http::Request& req);

/// The bytes of a refusal: the status line, the header when any, an empty line and the text.
std::string RefusalBytes(const HandshakeRefusal& refusal);

/// The sub-protocol the client offered (trimmed), or empty.
std::string OfferedSubprotocol(const http::Request& req);

/// Why `ws://<host><target>` is not a valid URI, or nothing when it is (exposed for tests).
std::optional<std::string> CheckWsUri(std::string_view host, std::string_view target);

/// True for an absolute URI ("scheme:...") or an absolute path ("/...") without blanks or control
/// characters.
bool IsAbsoluteUriOrPath(std::string_view text);

}  // namespace vesk::wells
