#pragma once

#include <string>

namespace vesk::test {

/// True when `part` occurs in `text`.
inline bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

/// The first line of the text that holds `part`, empty when none does.
inline std::string LineWith(const std::string& text, const std::string& part) {
    const auto at = text.find(part);
    if (at == std::string::npos) return {};
    const auto newline = text.rfind('\n', at);
    const auto start = newline == std::string::npos ? 0 : newline + 1;
    const auto end = text.find('\n', at);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace vesk::test
