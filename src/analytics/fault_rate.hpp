#pragma once
// Faults per 10,000 m drilled, per instrument series, merged by the user's fault-rate settings.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analytics/series_merge.hpp"
#include "model/analytics.hpp"

namespace vesk::analytics {

/// One stored row as read.
struct FaultRateRow {
    std::string series;
    std::int32_t fault_cnt = 0;
    std::string depth;  ///< metres, as stored text
};

/// How a rate is written: rounded half away from zero to `places` decimals, "0" below `threshold`.
struct RateForm {
    int places;
    double threshold;
};
inline constexpr RateForm kPageRate{1, 0.1};
inline constexpr RateForm kExportRate{4, 0.0001};

/// A stored depth in metres: the text read whole as a finite decimal number (a leading "+"
/// allowed), anything else 0.
double ParseDepth(std::string_view text);

/// The entries of the view in reading order: rows whose stored series does not contain `filter`
/// are left out first; a mapped row opens its new number's entry or adds its faults (32-bit sum
/// that wraps) and metres to it; an unmapped row is an entry of its own.
std::vector<model::faultRate> CollectFaultRates(std::vector<FaultRateRow> rows, const std::string& filter,
                                                const SeriesMap& map);

/// Sets `total_footage` ("%.4f" of metres / 10000) and `rate` (faults x 10000 / metres, rounded and
/// written by `form`); both "0" when the metres are not above 0.
void SetFootageAndRate(model::faultRate& entry, RateForm form);

}  // namespace vesk::analytics
