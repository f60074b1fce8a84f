#pragma once
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace vesk::http {

/// The canonical form of a URL path: a leading "/", no empty, "." or ".." elements, and a
/// trailing "/" kept when the path had one (a path that differs from its cleaned form is
/// redirected there).
std::string CleanPath(std::string_view path);

/// Decodes %XX escapes ("+" stays as it is); nullopt for a malformed escape.
std::optional<std::string> PercentDecode(std::string_view text);

/// Escapes a path for a Location header or a link: every byte but letters, digits, "/" and
/// -._~!$&'()*+,;=:@ as %XX.
std::string EscapePath(std::string_view path);

/// The HTTP date form, as "Mon, 02 Jan 2006 15:04:05 GMT".
std::string FormatHttpDate(std::time_t t);
/// Reads an HTTP date in the form above; nullopt when it is not one.
std::optional<std::time_t> ParseHttpDate(std::string_view text);

/// Escapes "&", "<", ">", '"' and "'" for HTML text and attribute values.
std::string HtmlEscape(std::string_view text);

}  // namespace vesk::http
