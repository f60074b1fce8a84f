/*
 * Turns a float or double into text in two steps: std::to_chars yields the shortest scientific
 * digits that read back to the same value, and FromScientific places the decimal point or keeps an
 * exponent. Format settles NaN, infinities and zero first, so the rewriting meets only finite,
 * non-zero numbers.
 */
#include "db/number_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace vesk::db {
namespace {

// Rewrites the shortest scientific form ("-1.2345e+06") as %g with the shortest precision:
// exponent form when the exponent is below -4 or at least 6, plain decimals otherwise.
std::string FromScientific(std::string_view sci) {
    std::string out;
    if (!sci.empty() && sci.front() == '-') {
        out = "-";
        sci.remove_prefix(1);
    }
    const auto e = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e)) {
        if (c != '.') digits += c;
    }
    const int exp = std::atoi(std::string(sci.substr(e + 1)).c_str());
    if (exp < -4 || exp >= 6) {
        out += digits[0];
        if (digits.size() > 1) out += "." + digits.substr(1);
        out += exp < 0 ? "e-" : "e+";
        const int a = std::abs(exp);
        if (a < 10) out += '0';
        out += std::to_string(a);
        return out;
    }
    if (exp < 0) {
        // 1.5e-03 gives exp -3, so two zeros come before the digits 15: 0.0015.
        out += "0." + std::string(static_cast<std::size_t>(-exp - 1), '0') + digits;
    } else if (static_cast<std::size_t>(exp) + 1 >= digits.size()) {
        out += digits + std::string(exp + 1 - digits.size(), '0');
    } else {
        // 1.2345e+03 has the digits 12345 and exp 3, so the point goes after four digits: 1234.5.
        out += digits.substr(0, exp + 1) + "." + digits.substr(exp + 1);
    }
    return out;
}

template <class T>
std::string Format(T value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
    if (value == 0) return std::signbit(value) ? "-0" : "0";
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    return FromScientific(std::string_view(buf, r.ptr - buf));
}

}  // namespace

std::string FormatReal(double value) { return Format(value); }
// The float must not be widened to double first: 0.1f would then print as 0.10000000149011612.
std::string FormatReal32(float value) { return Format(value); }

}  // namespace vesk::db
