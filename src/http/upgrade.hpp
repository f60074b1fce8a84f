#pragma once
// The connection handed to an upgrade handler. Beast and Asio types: include only from .cpp files
// (http/ and the WebSocket of wells).
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <chrono>

#include "http/router.hpp"

namespace vesk::http {

struct UpgradeContext {
    boost::asio::ip::tcp::socket& socket;
    /// The request as parsed, for the handshake.
    boost::beast::http::request<boost::beast::http::string_body>& request;
    /// Bytes already read past the request.
    boost::beast::flat_buffer& buffer;
    /// How long the client may take to send its first message after the upgrade.
    std::chrono::milliseconds first_message_timeout;
};

}  // namespace vesk::http
