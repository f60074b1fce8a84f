#pragma once
#include <concepts>
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vesk::base {

/// Text of one value in a log record.
inline std::string ToLogText(std::string_view v) { return std::string(v); }
inline std::string ToLogText(const char* v) { return v ? std::string(v) : std::string(); }
inline std::string ToLogText(const std::string& v) { return v; }
inline std::string ToLogText(bool v) { return v ? "true" : "false"; }
inline std::string ToLogText(const std::exception& e) { return e.what(); }
template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
std::string ToLogText(T v) {
    return std::to_string(v);
}
std::string ToLogText(double v);

/// The text of a log record: the message alone without values; with values, put into the
/// message's placeholders ("%v", "%d", "%s" ...) when it holds "%" and no "%%", else appended
/// to the message, each after a blank.
std::string FormatLogText(std::string_view msg, const std::vector<std::string>& values);

}  // namespace vesk::base
