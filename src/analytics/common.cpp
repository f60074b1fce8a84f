/*
 * Narrows database integers to 32 bits with a range check, and does 32-bit sums and divisions that
 * wrap on overflow instead of failing.
 */
#include "analytics/common.hpp"

#include <limits>
#include <string>

namespace vesk::analytics {

std::int32_t ReadInt32(const db::Rows& rows, int col) {
    const std::int64_t v = rows.Int(col);
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
        throw db::Error("converting column " + std::to_string(col) + " value " + std::to_string(v) +
                        " to int32: value out of range");
    }
    return static_cast<std::int32_t>(v);
}

// Adds as unsigned because signed overflow is undefined: INT32_MAX + 1 gives INT32_MIN.
std::int32_t WrapAdd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int32_t WrapDiv(std::int32_t a, std::int32_t b) {
    // Dividing by -1 is negation, done unsigned so that INT32_MIN never reaches the signed
    // division.
    if (b == -1) return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(a));
    return a / b;
}

}  // namespace vesk::analytics
