/*
 * Turns stored text into display text: temperature intervals, durations, working times and save
 * times. An interval is split at its tilde, each bound is parsed to a 32-bit integer and then
 * formatted as a float, while unit words are swapped by chained ReplaceAll calls. Nothing is
 * remembered between calls. Only the save time depends on data passed in from outside, namely the
 * lookup tables and the user's page settings.
 */
#include "analytics/ts_mh_rules.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "shared/display.hpp"

namespace vesk::analytics {
namespace {

/// A whole number of the interval: sign and decimal digits only, clamped to 32 bits; else 0.
std::int32_t WholeDegrees(std::string_view part) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    bool negative = false;
    if (!part.empty() && (part.front() == '+' || part.front() == '-')) {
        negative = part.front() == '-';
        part.remove_prefix(1);
    }
    if (part.empty()) return 0;
    std::int64_t magnitude = 0;  // saturates just past the range
    for (const char c : part) {
        if (c < '0' || c > '9') return 0;
        // Capping at 2147483648 on each step keeps the 64-bit product from overflowing however
        // long the text is. The loop still runs to the end, so a stray character after many digits
        // gives 0. The cap is one past the maximum because -2147483648 is a valid result.
        magnitude = std::min(magnitude * 10 + (c - '0'), kMax + 1);
    }
    return static_cast<std::int32_t>(negative ? std::max(-magnitude, kMin) : std::min(magnitude, kMax));
}

std::string Degrees(std::int32_t n, bool fahrenheit) {
    // volatile: every step is rounded to single precision, never fused or widened.
    volatile float v = static_cast<float>(n);
    // For example, 25 becomes 45 and then 77, written as "77.00".
    if (fahrenheit) {
        v = v * 1.8f;
        v = v + 32.0f;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
    return buf;
}

}  // namespace

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    // An empty pattern matches at every position without moving forward, so the loop below would
    // never end.
    if (from.empty()) return text;
    std::string out;
    std::size_t at = 0;
    // The search runs over the original text and resumes after each hit, so inserted text is never
    // matched again.
    for (std::size_t hit; (hit = text.find(from, at)) != std::string::npos; at = hit + from.size()) {
        out.append(text, at, hit - at).append(to);
    }
    return out.append(text, at);
}

std::string ConvertTempSection(std::string_view section, std::string_view r2) {
    const std::size_t tilde = section.find('~');
    // With no tilde, or with a second one, the text goes back unchanged; "-5~10" passes and gives
    // "-5.00~10.00" in Celsius.
    if (tilde == std::string_view::npos || section.find('~', tilde + 1) != std::string_view::npos) {
        return std::string(section);
    }
    const bool fahrenheit = r2 == "2";
    return Degrees(WholeDegrees(section.substr(0, tilde)), fahrenheit) + "~" +
           Degrees(WholeDegrees(section.substr(tilde + 1)), fahrenheit);
}

std::string EnglishDuration(std::string text) {
    return ReplaceAll(ReplaceAll(ReplaceAll(std::move(text), "小时", "h "), "分钟", "m "), "秒", "s");
}

std::string EnglishWorkTime(std::string text, bool page) {
    return ReplaceAll(ReplaceAll(std::move(text), "天", page ? "d " : "d"), "小时", "hrs");
}

std::string LogSaveTime(const shared::LookupTables& tables, std::string_view stored, const model::page_setting_req& ps,
                        bool page) {
    std::string t = shared::NormalizeTime(stored);
    // The comparison needs the normalised form, so it comes after NormalizeTime.
    if (t == "1900-01-01 00:00:00") return {};
    if (page || t.size() >= 19) return shared::DoTimeByPs(tables, t, ps);
    return t;
}

}  // namespace vesk::analytics
