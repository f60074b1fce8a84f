/*
 * Formats a time as local text and sends a record line to the log or the console; any other Lines
 * value records nothing.
 */
#include "users/route_shape.hpp"

#include <ctime>

namespace vesk::users {

std::string LocalDateTime(core::SysTime t) {
    const std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    // Fills the local tm, so concurrent calls share no result buffer.
    localtime_r(&tt, &tm);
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

}  // namespace vesk::users
