#pragma once
// Text rules shared by the register lists.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "http/router.hpp"

namespace vesk::wells::detail {

/// Removes the space characters (only those) at both ends; tabs and other blanks stay.
inline std::string TrimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

/// A list answer, or no body and no end line when a statement failed (nullopt).
template <class Resp>
http::Reply<Resp> ListReply(std::optional<Resp> answer) {
    if (!answer) return http::Reply<Resp>::NoBodyNoEndLine();
    return http::Reply<Resp>::Ok(std::move(*answer));
}

}  // namespace vesk::wells::detail
