#pragma once
// The rules of the maintenance-state views and the warning exports.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/clock.hpp"

namespace vesk::analytics {

/// A decimal whole number with an optional sign; any other text, or one outside 64 bits, is 0.
std::int64_t WholeNumberOrZero(std::string_view text);

/// The warning code of one maintenance-state row at `now`: "1" maintenance due, "2" firmware
/// upgrade due, or empty (also for a row saved 720 hours ago or earlier, or an unreadable time).
std::string MssWarnType(base::SysTime now, std::string_view save_time, std::string_view work_time, std::string_view ver,
                        std::string_view last_ver);

/// Overdue for maintenance: repairs + 2 < total hours / 1000 (whole numbers, the division toward zero).
bool MssOverdue(std::string_view total_work_time, std::string_view repair_cnt);

/// The maintenance grade's label (2, 3 or 4), else empty.
std::string SeriesWarningGrade(std::int64_t grade, bool english);
/// The English name of an instrument named exactly as the table knows it, else empty.
std::string SeriesWarningDevName(std::string_view dev_name);

}  // namespace vesk::analytics
