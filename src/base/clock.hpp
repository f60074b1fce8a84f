#pragma once
#include <chrono>
#include <ctime>
#include <string>

namespace vesk::base {

using SysTime = std::chrono::system_clock::time_point;

/// Source of the current time. Every rule that depends on "now" (sessions, the sweeper, log
/// rotation, refresh intervals) reads it from here, so tests can inject a fake clock.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual SysTime Now() const = 0;
    /// Monotonic time for elapsed-time measurements.
    virtual std::chrono::steady_clock::time_point Steady() const { return std::chrono::steady_clock::now(); }
};

class SystemClock final : public Clock {
  public:
    SysTime Now() const override { return std::chrono::system_clock::now(); }
};

/// The process-wide real clock.
Clock& RealClock();

/// The broken-down local time (this machine's time zone) of a point in time.
std::tm ToLocalTm(SysTime t);

/// Seconds since the epoch of a local date-time; fields out of range roll over (day 32 is the next
/// month's first), and daylight saving is worked out from the date.
std::time_t LocalSeconds(int year, int month, int day, int hour, int minute, int second);

/// "YYYY-MM-DD hh:mm:ss" in local time, the form the database and the log lines use.
std::string FormatLocalDateTime(SysTime t);

}  // namespace vesk::base
