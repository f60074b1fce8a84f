#pragma once
// Decimal rounding of measured values. A value is taken in its shortest decimal form (the fewest
// significant digits that read back as the same double) and that digit string is rounded half
// away from zero, so 2.675 gives 2.68 where rounding the binary value would give 2.67.
#include <string>

namespace vesk::base {

/// Rounds v half away from zero to `places` decimals (0 when negative) on its shortest decimal
/// form and writes exactly that many decimals, trailing zeros kept, never with an exponent.
/// A result that is all zeros has no minus sign ("-0.001" gives "0.00"). NaN gives "NaN",
/// infinities "+Inf" and "-Inf".
std::string RoundHalfAwayFixed(double v, int places);

/// The double nearest to the rounded decimal of RoundHalfAwayFixed (zero without its sign);
/// NaN and infinities come back unchanged.
double RoundHalfAway(double v, int places);

/// v written with exactly `places` decimals, correctly rounded from its exact binary value (an
/// exact tie goes to the even digit), never with an exponent; for readings shown as stored, not
/// as measured values (0.125 gives "0.12"). Non-finite values as in RoundHalfAwayFixed.
std::string FixedNearestEven(double v, int places);

/// The number that the shortest decimal form of a 32-bit value denotes, as a double: 12.3f gives
/// 12.3 rather than its widened binary value 12.300000190734863.
double ShortestF32Value(float v);

}  // namespace vesk::base
