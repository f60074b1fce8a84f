#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "http/body_file.hpp"

namespace vesk::http {

/// A request as handlers see it (no Beast types outside http/).
struct Request {
    std::string method;
    std::string target;  ///< as sent, with the query
    std::string path;    ///< the path alone, percent-decoded
    std::string query;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    /// The address of the peer that sent it, without the port (as "127.0.0.1" or "::1").
    std::string client;

    /// First header of that name (without regard to case), or "".
    std::string_view Header(std::string_view name) const;
};

/// The answer a handler fills. Without a Content-Type header the server labels the body
/// "text/plain; charset=utf-8".
struct Response {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    /// When set, the body is this file's bytes, streamed with their length, instead of `body`.
    std::optional<BodyFile> file;
    /// The connection is closed without an answer (a handler whose route answers no body).
    bool close_without_answer = false;
};

}  // namespace vesk::http
