#pragma once
// How the values of a daily reading become texts.
#include <string>

namespace vesk::core::db {
class Rows;
}

namespace vesk::reports {

/// A depth or drilling value as the database client gives it: a text column as stored, a
/// whole number in decimal, a real number in its shortest form (with an exponent below 0.0001
/// and from 1000000 on). Throws core::db::Error for a NULL.
std::string ValueText(const core::db::Rows& rows, int col);

/// A real number in its shortest decimal form, with an exponent of at least two digits (1e-05,
/// 1.5e+06) when its magnitude is below 0.0001 or at least 1000000.
std::string ShortestNumberText(double v);

/// A mud value with two decimals, correctly rounded from its 32-bit value.
std::string MudText(float v);

}  // namespace vesk::reports
