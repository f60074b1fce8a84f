/*
 * Turns a record's numbers into display form in place. NormalizeEs sends the seven texts through
 * EsTwoDecimals and on to EsNumber, which parses only what IsDecimalForm accepts whole, and sends
 * pressure and temperature through Shown. Nothing marks a record as done, so a second call would
 * convert those two values again.
 */
#include "fieldservice/es_values.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <system_error>

#include "base/decimal.hpp"
#include "shared/display.hpp"

namespace vesk::fieldservice {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

/// Whether the text is exactly [sign] digits [. digits] [e [sign] digits], with at least one
/// digit in the mantissa.
bool IsDecimalForm(std::string_view t) {
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < t.size() && IsDigit(t[i])) ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && IsDigit(t[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        std::size_t exp_digits = 0;
        while (i < t.size() && IsDigit(t[i])) ++i, ++exp_digits;
        if (exp_digits == 0) return false;
    }
    return i == t.size();
}

/// Rounds a stored 32-bit value, converts it when asked and rounds again, at 64 bits.
float Shown(float stored, bool convert, double (*conversion)(double)) {
    // Rounding before converting affects the result: 35.456 ℃ becomes 35.46, then 95.828, shown as
    // 95.83 ℉, where converting directly would give 95.82.
    double v = base::RoundHalfAway(static_cast<double>(stored), 2);
    if (convert) v = base::RoundHalfAway(conversion(v), 2);
    return static_cast<float>(v);
}

}  // namespace

double EsNumber(std::string_view text) {
    if (!IsDecimalForm(text)) return 0;
    // std::from_chars takes a leading minus but no plus, so "+1.5" is parsed as "1.5".
    if (text.front() == '+') text.remove_prefix(1);
    double v = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    // "1e999" has a valid form but overflows a double; from_chars reports that in ec and the value
    // counts as 0.
    if (res.ec != std::errc{} || res.ptr != text.data() + text.size() || !std::isfinite(v)) return 0;
    return v;
}

std::string EsTwoDecimals(std::string_view text) { return base::RoundHalfAwayFixed(EsNumber(text), 2); }

void NormalizeEs(model::EngineeringServices& es, const model::page_setting_req& ps) {
    for (std::string* member :
         {&es.DesignDepth, &es.WellDeviation, &es.DesignOrientation, &es.Length_of_horizontal_section, &es.Rate,
          &es.Instrument_angle_difference, &es.Angle_difference_of_drilling_tool}) {
        *member = EsTwoDecimals(*member);
    }
    es.MaxPressure = Shown(es.MaxPressure, ps.r1 == "2", &shared::MpaToPsi);
    es.MaxTemp = Shown(es.MaxTemp, ps.r2 == "2", &shared::CelsiusToFahrenheit);
}

}  // namespace vesk::fieldservice
