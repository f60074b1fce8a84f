#pragma once
// Reading numbers out of request and column texts the way the register's rules need them.
#include <cstdint>
#include <string>
#include <string_view>

namespace vesk::instruments {

/// A whole decimal number with an optional sign and nothing else; 0 for any other text (empty,
/// blanks, a fraction, out of 64-bit range).
std::int64_t WholeOrZero(std::string_view text);

/// The integer that SQL Server makes of a text stored into an int column: blanks around an
/// optional sign and digits (blanks or a sign alone give 0). Throws db::Error, as the
/// database refuses the write, for any other text or a value outside the int range.
std::int32_t SqlInt(std::string_view text);

/// An integer computed for an int column; throws db::Error outside the int range.
std::int32_t SqlInt(std::int64_t value);

/// A place-of-use number: the whole text as a double (one that is not a finite number counts 0),
/// rounded half away from zero to 2 decimals and written with exactly two.
std::string PlaceNumber(std::string_view text);

}  // namespace vesk::instruments
