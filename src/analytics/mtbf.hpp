#pragma once
// Mean time between failures per instrument series, merged by the user's MTBF merge settings.
#include <vector>

#include "analytics/series_merge.hpp"
#include "model/analytics.hpp"

namespace vesk::analytics {

/// Merges rows (in series-number order) by the map. An unmapped row stays as it is, even when its
/// series equals a new number. The first row of a new number N stands for the group at its place,
/// with its own figures and stored MTBF; each later member adds its faults and hours (32-bit sums
/// that wrap) and the group's MTBF becomes hours / faults truncated, or the hours for 0 faults.
std::vector<model::GetMsRespData> MergeMtbf(std::vector<model::GetMsRespData> rows, const SeriesMap& map);

}  // namespace vesk::analytics
