#pragma once
#include <chrono>
#include <mutex>

#include "base/clock.hpp"

namespace vesk::test {

/// A clock that moves only when told; both its wall time and its steady time advance together.
class FakeClock final : public base::Clock {
  public:
    explicit FakeClock(base::SysTime now = std::chrono::system_clock::now()) : now_(now) {}

    base::SysTime Now() const override {
        std::lock_guard lock(mu_);
        return now_;
    }
    std::chrono::steady_clock::time_point Steady() const override {
        std::lock_guard lock(mu_);
        return steady_;
    }
    void Set(base::SysTime now) {
        std::lock_guard lock(mu_);
        steady_ += now - now_;
        now_ = now;
    }
    void Advance(std::chrono::nanoseconds d) {
        std::lock_guard lock(mu_);
        now_ += std::chrono::duration_cast<base::SysTime::duration>(d);
        steady_ += d;
    }

  private:
    mutable std::mutex mu_;
    base::SysTime now_;
    std::chrono::steady_clock::time_point steady_{};
};

/// A local date-time (the process's time zone) as a clock value.
inline base::SysTime LocalTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                               int millis = 0) {
    return std::chrono::system_clock::from_time_t(base::LocalSeconds(year, month, day, hour, minute, second)) +
           std::chrono::milliseconds(millis);
}

}  // namespace vesk::test
