/*
 * Turns form-encoded text into decoded name-value pairs and looks up single names in a request. A
 * lookup parses the body first, if its content type says it is a form, then the query string, and
 * stops at the first match, so a body value wins over a query value of the same name. Nothing is
 * cached: each lookup parses the text again.
 */
#include "http/form.hpp"

#include "http/path.hpp"
#include "http/types.hpp"

namespace vesk::http {

namespace {

// Plus signs become blanks before the escapes are decoded; the other order would also turn an
// escaped plus into a blank. "a%2Bb+c" gives "a+b c".
std::optional<std::string> DecodeComponent(std::string_view text) {
    std::string plus(text);
    for (char& c : plus) {
        if (c == '+') c = ' ';
    }
    return PercentDecode(plus);
}

bool IsFormBody(std::string_view content_type) {
    content_type = content_type.substr(0, content_type.find(';'));
    while (!content_type.empty() && (content_type.front() == ' ' || content_type.front() == '\t')) {
        content_type.remove_prefix(1);
    }
    while (!content_type.empty() && (content_type.back() == ' ' || content_type.back() == '\t')) {
        content_type.remove_suffix(1);
    }
    constexpr std::string_view kForm = "application/x-www-form-urlencoded";
    if (content_type.size() != kForm.size()) return false;
    for (size_t i = 0; i < kForm.size(); ++i) {
        const char c = content_type[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != kForm[i]) return false;
    }
    return true;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> ParseForm(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> pairs;
    while (!text.empty()) {
        const auto amp = text.find('&');
        const std::string_view pair = text.substr(0, amp);
        // The rest is cut off before any `continue`, so the loop advances past empty and malformed
        // pairs too.
        text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
        if (pair.empty()) continue;
        const auto eq = pair.find('=');
        // Only the first "=" splits the pair: "a=b=c" gives the name "a" and the value "b=c".
        auto name = DecodeComponent(pair.substr(0, eq));
        auto value = DecodeComponent(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
        if (!name || !value) continue;
        pairs.emplace_back(std::move(*name), std::move(*value));
    }
    return pairs;
}

std::optional<std::string> FormValue(const Request& req, std::string_view name) {
    if (IsFormBody(req.Header("Content-Type"))) {
        for (auto& [k, v] : ParseForm(req.body)) {
            if (k == name) return std::move(v);
        }
    }
    for (auto& [k, v] : ParseForm(req.query)) {
        if (k == name) return std::move(v);
    }
    return std::nullopt;
}

}  // namespace vesk::http
