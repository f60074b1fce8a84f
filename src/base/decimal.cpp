/*
 * Rounds doubles to decimal places and writes them as text. RoundHalfAwayFixed and RoundHalfAway
 * share ScaledRoundedDigits, which rounds the shortest decimal text as a string of digits; the
 * first puts the decimal point back, the second parses the digits with a negative exponent.
 * FixedNearestEven leaves the rounding to std::to_chars and so works on the exact binary value.
 * Non-finite values are handled before any digits are produced.
 */
#include "base/decimal.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <system_error>

namespace vesk::base {
namespace {

// Beyond this many decimals every double's shortest form is exhausted (its last significant
// digit sits at most 324 places after the point).
constexpr int kMaxPlaces = 400;

std::string NonFiniteText(double v) {
    if (std::isnan(v)) return "NaN";
    return v > 0 ? "+Inf" : "-Inf";
}

// |v| x 10^places rounded half away from zero, as decimal digits without leading zeros, from the
// shortest decimal form of v. `negative` is the sign of v.
std::string ScaledRoundedDigits(double v, int places, bool& negative) {
    std::array<char, 64> buf{};
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::scientific);
    std::string_view text(buf.data(), static_cast<std::size_t>(res.ptr - buf.data()));

    negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    const auto e_pos = text.find('e');
    std::string digits;
    for (const char c : text.substr(0, e_pos)) {
        if (c != '.') digits.push_back(c);
    }
    int exponent = 0;
    auto exp_text = text.substr(e_pos + 1);
    if (!exp_text.empty() && exp_text.front() == '+') exp_text.remove_prefix(1);
    std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);

    // digits d0 d1 ... read as d0.d1... x 10^exponent; the integer part of the scaled value has
    // `keep` digits.
    const long keep = static_cast<long>(exponent) + places + 1;
    // For 2.675 at 2 places the digits are 2675, the exponent is 0 and keep is 3: 267 is kept, the
    // next digit 5 rounds up, and the result is 268.
    const long n = static_cast<long>(digits.size());
    std::string kept;
    char round_digit = '0';
    if (keep <= 0) {
        kept = "0";
        // With keep at 0 the first digit decides alone: 0.05 at 1 place becomes 1 (0.1). Below 0
        // the value is under a tenth of the last place and rounds to zero.
        if (keep == 0) round_digit = digits.front();
    } else {
        kept = digits.substr(0, static_cast<std::size_t>(std::min(keep, n)));
        if (keep > n) kept.append(static_cast<std::size_t>(keep - n), '0');
        if (keep < n) round_digit = digits[static_cast<std::size_t>(keep)];
    }
    if (round_digit >= '5') {
        // The carry runs left over nines: 9.995 at 2 places keeps 999, which turns to 000 and
        // gains a leading 1, giving 1000 (10.00).
        auto i = kept.size();
        while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
        if (i == 0) {
            kept.insert(kept.begin(), '1');
        } else {
            ++kept[i - 1];
        }
    }
    const auto first = kept.find_first_not_of('0');
    if (first == std::string::npos) {
        negative = false;
        return "0";
    }
    return kept.substr(first);
}

}  // namespace

std::string RoundHalfAwayFixed(double v, int places) {
    if (!std::isfinite(v)) return NonFiniteText(v);
    places = std::clamp(places, 0, kMaxPlaces);
    bool negative = false;
    std::string digits = ScaledRoundedDigits(v, places, negative);
    const auto width = static_cast<std::size_t>(places) + 1;
    // Leaves at least one digit before the point: 0.05 at 2 places yields 5, padded to 005 and
    // written as 0.05.
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    if (places > 0) digits.insert(digits.size() - static_cast<std::size_t>(places), 1, '.');
    if (negative) digits.insert(digits.begin(), '-');
    return digits;
}

double RoundHalfAway(double v, int places) {
    if (!std::isfinite(v)) return v;
    places = std::clamp(places, 0, kMaxPlaces);
    bool negative = false;
    std::string text = ScaledRoundedDigits(v, places, negative);
    // Parsing 268e-2 rounds just once to the nearest double; a factor of 10^400 would not fit in a
    // double at all.
    text += "e-" + std::to_string(places);
    double result = 0;
    std::from_chars(text.data(), text.data() + text.size(), result);
    return negative ? -result : result;
}

std::string FixedNearestEven(double v, int places) {
    if (!std::isfinite(v)) return NonFiniteText(v);
    places = std::clamp(places, 0, kMaxPlaces);
    // The largest double has 309 integer digits; with sign and point that is 311 characters
    // besides the decimals.
    std::string buf(static_cast<std::size_t>(places) + 330, '\0');
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed, places);
    buf.resize(static_cast<std::size_t>(res.ptr - buf.data()));
    return buf;
}

double ShortestF32Value(float v) {
    if (!std::isfinite(v)) return static_cast<double>(v);
    std::array<char, 64> buf{};
    // The argument must stay a float here, since widening it first would give the longer digits of
    // the double.
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), v);
    double result = 0;
    std::from_chars(buf.data(), res.ptr, result);
    return result;
}

}  // namespace vesk::base
