/*
 * Converts between time points, broken-down local time and epoch seconds, in the machine's time
 * zone.
 */
#include "base/clock.hpp"

#include <ctime>

namespace vesk::base {

Clock& RealClock() {
    static SystemClock clock;
    return clock;
}

std::tm ToLocalTm(SysTime t) {
    const std::time_t secs = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&secs, &tm);
    return tm;
}

std::time_t LocalSeconds(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0: March 2024 is 124 and 2.
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // A negative value makes mktime work out daylight saving itself.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

std::string FormatLocalDateTime(SysTime t) {
    const std::tm tm = ToLocalTm(t);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

}  // namespace vesk::base
