#pragma once
#include <chrono>
#include <mutex>

#include "core/clock.hpp"

namespace vesk::test {

/// A clock that stands still until the test moves it. Both wall and monotonic time move together.
class FakeClock final : public core::Clock {
public:
    explicit FakeClock(core::SysTime start = {}) : now_(start) {}

    core::SysTime Now() const override {
        std::lock_guard lock(mu_);
        return now_;
    }
    std::chrono::steady_clock::time_point Steady() const override {
        std::lock_guard lock(mu_);
        return std::chrono::steady_clock::time_point(now_.time_since_epoch());
    }

    void Set(core::SysTime t) {
        std::lock_guard lock(mu_);
        now_ = t;
    }
    void Advance(std::chrono::system_clock::duration d) {
        std::lock_guard lock(mu_);
        now_ += d;
    }

private:
    mutable std::mutex mu_;
    core::SysTime now_;
};

/// A local date-time (the process's time zone) as a clock value.
inline core::SysTime LocalTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                               int millis = 0) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm)) + std::chrono::milliseconds(millis);
}

}  // namespace vesk::test
