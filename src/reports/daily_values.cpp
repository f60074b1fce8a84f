/*
 * Turns reading values into text, choosing plain or exponent notation by magnitude for general
 * numbers and two fixed decimals for mud values.
 */
#include "reports/daily_values.hpp"

#include <array>
#include <charconv>
#include <cmath>

#include "core/db/db.hpp"
#include "core/decimal.hpp"

namespace vesk::reports {

std::string ValueText(const core::db::Rows& rows, int col) { return rows.Text(col); }

std::string ShortestNumberText(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "+Inf" : "-Inf";
    std::array<char, 64> buf{};
    const double mag = std::fabs(v);
    // Zero is excluded because its magnitude is below the lower limit, yet it must print as 0. At
    // the upper limit 999999 stays plain while 2500000 gives 2.5e+06.
    if (v != 0 && (mag < 1e-4 || mag >= 1e6)) {
        const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::scientific);
        std::string text(buf.data(), res.ptr);
        // to_chars writes at least two exponent digits already (1e-05, 1.5e+06).
        return text;
    }
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed);
    return std::string(buf.data(), res.ptr);
}

// Widening to double is exact, so rounding happens only once.
std::string MudText(float v) { return core::FixedNearestEven(static_cast<double>(v), 2); }

}  // namespace vesk::reports
