#pragma once
// Each user's two lists of series-merge settings (MTBF merges and fault-rate merges) and the map
// from old to new series numbers that the MTBF and fault-rate views apply.
#include <string>
#include <unordered_map>
#include <vector>

#include "base/log.hpp"
#include "db/db.hpp"
#include "model/analytics.hpp"

namespace vesk::analytics {

/// Old series number -> new series number, byte for byte.
using SeriesMap = std::unordered_map<std::string, std::string>;

/// getMsSettingByUser: the user's MTBF merge settings by ID. Unreadable rows are logged and left
/// out; a failed query is logged and gives none.
std::vector<model::msSetting> GetMsSettingByUser(db::Pool& main, base::Log& log, const std::string& user);
/// getFrSettingByUser: the same for the fault-rate merge settings.
std::vector<model::msSetting> GetFrSettingByUser(db::Pool& main, base::Log& log, const std::string& user);

/// getMsSeriesMapNewSeries: every piece of each setting's old list, split at every "," and kept
/// exactly (blanks and empty pieces included), maps to that setting's new number; a later setting
/// replaces what an earlier one gave a piece. Chains are not followed.
SeriesMap GetMsSeriesMapNewSeries(const std::vector<model::msSetting>& settings);

}  // namespace vesk::analytics
