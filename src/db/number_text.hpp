#pragma once
#include <string>

namespace vesk::db {

/// A real as the database client writes it into text: the shortest decimal form that reads back
/// to the same double, in exponent form ("1.234567e+06") below 1e-4 and from 1e6 up.
std::string FormatReal(double value);
/// The same for a single-precision value (the shortest form that reads back to the same float).
std::string FormatReal32(float value);

}  // namespace vesk::db
