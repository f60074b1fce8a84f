/*
 * Formats clock times as local text, sends finished lines to the chosen output and strips outer
 * spaces from register texts.
 */
#include "wells/register_route.hpp"

#include <ctime>

namespace vesk::wells::detail {

std::string LocalDateTime(core::SysTime t) {
    const std::time_t secs = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    // Fills the caller's own tm, so concurrent calls share no buffer.
    localtime_r(&secs, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

void RecordLine(core::Services& s, core::http::Lines lines, const std::string& text) {
    if (lines == core::http::Lines::kLog) {
        s.log.Info(text);
    } else if (lines == core::http::Lines::kStdout) {
        s.console.Println(text);
    }
}

std::string TrimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    // Empty or all-space text must leave here, before npos enters the length below.
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace vesk::wells::detail
