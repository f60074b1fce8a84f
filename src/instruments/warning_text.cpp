#include "instruments/warning_text.hpp"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "base/decimal.hpp"
#include "shared/display.hpp"

namespace vesk::instruments {
namespace {

constexpr std::string_view kMpa = "MPa";
constexpr std::string_view kPsi = "psi";
constexpr std::string_view kCelsius = "\u2103";
constexpr std::string_view kFahrenheit = "\u2109";

/// The stretch as a decimal number: an optional sign, digits with at most one point (at least
/// one digit), an optional exponent, and nothing else; 0 for any other text or a value out of range.
double DecimalOrZero(std::string_view t) {
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
        return i - from;
    };
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t mantissa = digits();
    if (i < t.size() && t[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        if (digits() == 0) return 0;
    }
    if (i != t.size()) return 0;
    const std::string text(t);
    const double v = std::strtod(text.c_str(), nullptr);
    return std::isfinite(v) ? v : 0;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

/// One unit's step; false (text untouched) when the text has no place for the value.
bool Convert(std::string& text, double (*convert)(double), std::string_view from, std::string_view to) {
    const std::size_t eq = text.find('=');
    const std::size_t open = text.find('(');
    if (eq == std::string::npos || open == std::string::npos || open < eq) return false;
    const double v = DecimalOrZero(std::string_view(text).substr(eq + 1, open - eq - 1));
    text = text.substr(0, eq + 1) + base::RoundHalfAwayFixed(convert(v), 2) + text.substr(open);
    ReplaceAll(text, from, to);
    return true;
}

}  // namespace

std::string ShowWarningText(std::string text, const model::page_setting_req& ps) {
    const bool pressure = ps.r1 == "2" && text.find(kMpa) != std::string::npos;
    const bool temperature = ps.r2 == "2" && text.find(kCelsius) != std::string::npos;
    if (pressure && temperature) return text;
    if (pressure) Convert(text, shared::MpaToPsi, kMpa, kPsi);
    if (temperature) Convert(text, shared::CelsiusToFahrenheit, kCelsius, kFahrenheit);
    return text;
}

}  // namespace vesk::instruments
