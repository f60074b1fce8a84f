#pragma once
// The firmware-upgrade and maintenance rules of an instrument's maintenance result. The per-well
// advisories and the maintenance-state warning codes of the fleet analytics apply the same two.
#include <string_view>

namespace vesk::instruments {

/// The instrument's firmware `ver` should be upgraded to `last_ver`: neither is empty, `ver` holds
/// no "A"/"a" and `last_ver` no "B"/"b", and `ver` sorts before `last_ver` byte by byte (a proper
/// prefix first). Versions compare as texts: 1.2 does not sort before 1.10.
bool UpgradeAdvised(std::string_view ver, std::string_view last_ver);

/// The run's working hours `work_time` (an optional sign and digits only; any other text counts
/// 0) are above 1000.
bool MaintenanceDue(std::string_view work_time);

}  // namespace vesk::instruments
