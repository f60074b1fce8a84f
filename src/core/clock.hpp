#pragma once
#include <chrono>

namespace vesk::core {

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

}  // namespace vesk::core
