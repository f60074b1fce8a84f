/*
 * Converts number texts under three different rules. WholeOrZero and PlaceNumber turn bad input
 * into 0, while SqlInt throws db::Error with an SQLSTATE, so callers of SqlInt must expect a
 * refused write.
 */
#include "instruments/numbers.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include "base/decimal.hpp"
#include "db/db.hpp"

namespace vesk::instruments {

std::int64_t WholeOrZero(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // The '+' is stripped by hand because from_chars rejects it; without this check "+-5"
        // would then be read as -5.
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) return 0;
    }
    if (text.empty()) return 0;
    std::int64_t v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars stops at the first character it cannot use, so "12a" parses as 12 and only the
    // end pointer reveals the rest.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return 0;
    return v;
}

std::int32_t SqlInt(std::string_view text) {
    const auto refuse = [&] {
        return db::Error(
            "Conversion failed when converting the nvarchar value '" + std::string(text) + "' to data type int.",
            "22018");
    };
    std::string_view t = text;
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    bool negative = false;
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    std::int64_t v = 0;
    for (const char c : t) {
        if (c < '0' || c > '9') throw refuse();
        v = v * 10 + (c - '0');
        // One above the int maximum is let through for the sake of "-2147483648". Checking at each
        // digit also keeps v far from 64-bit overflow on long texts.
        if (v > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) {
            throw db::Error(
                "The conversion of the nvarchar value '" + std::string(text) + "' overflowed an int column.", "22003");
        }
    }
    // The 64-bit argument selects the overload below, which refuses a positive 2147483648 that
    // passed the loop.
    return SqlInt(negative ? -v : v);
}

std::int32_t SqlInt(std::int64_t value) {
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
        throw db::Error("Arithmetic overflow error converting expression to data type int.", "22003");
    }
    return static_cast<std::int32_t>(value);
}

std::string PlaceNumber(std::string_view text) {
    // A '+' may lead, but not before another sign; from_chars takes only the '-'.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) text = {};
    }
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars also accepts "inf" and "nan", which the isfinite test turns into 0.
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v)) v = 0;
    return base::RoundHalfAwayFixed(v, 2);
}

}  // namespace vesk::instruments
