#pragma once
#include <string_view>

namespace vesk::construction {

/// A stored text read as a 64-bit number: the whole text in decimal form (optional sign,
/// decimal point, exponent; inf and nan are taken too). A text that is not a number gives 0;
/// one beyond the range of a double gives an infinity, one below it zero.
double ParseNumberOrZero(std::string_view text);

}  // namespace vesk::construction
