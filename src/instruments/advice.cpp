/*
 * Judges an instrument's firmware version and working hours from their texts alone, with no state
 * shared between the two rules.
 */
#include "instruments/advice.hpp"

#include <cstdint>

#include "instruments/numbers.hpp"

namespace vesk::instruments {

namespace {
constexpr std::int64_t kMaintenanceHours = 1000;
}  // namespace

bool UpgradeAdvised(std::string_view ver, std::string_view last_ver) {
    if (ver.find_first_of("Aa") != std::string_view::npos) return false;
    if (last_ver.find_first_of("Bb") != std::string_view::npos) return false;
    // An empty `ver` sorts before any other text and would otherwise be advised every upgrade.
    if (ver.empty() || last_ver.empty()) return false;
    // string_view compares as unsigned bytes, a proper prefix first.
    return ver < last_ver;
}

bool MaintenanceDue(std::string_view work_time) { return WholeOrZero(work_time) > kMaintenanceHours; }

}  // namespace vesk::instruments
