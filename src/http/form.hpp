#pragma once
// Form values of a request: a body of type application/x-www-form-urlencoded and the query string.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vesk::http {

struct Request;

/// The name-value pairs of form-encoded text ("a=1&b=x+y"), decoded: "+" is a blank and %XX a
/// byte; a pair with a malformed escape is left out, a pair without "=" has an empty value.
std::vector<std::pair<std::string, std::string>> ParseForm(std::string_view text);

/// The first value of `name` among those of a form-encoded body (Content-Type
/// application/x-www-form-urlencoded, parameters ignored) followed by those of the query string;
/// nullopt when neither holds the name.
std::optional<std::string> FormValue(const Request& req, std::string_view name);

}  // namespace vesk::http
