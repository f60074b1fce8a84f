#pragma once
// A warning text in the user's units.
#include <string>

#include "model/settings.hpp"

namespace vesk::instruments {

/// The value between the first "=" and the first "(" of a warning text converted into the user's
/// units: MPa to psi when r1 is "2" and the text holds "MPa", then ℃ to ℉ when r2 is "2" and the
/// text holds "℃" (U+2103). The converted value is rounded half away from zero to two decimals
/// and every "MPa" becomes "psi", every "℃" "℉". The whole stretch must be a decimal number;
/// anything else (blanks included) counts 0. A text that cannot carry a value (no "=", no "(",
/// or the "(" before the "=") stays as stored, unit included; so does one that holds both units
/// when both conversions are asked, as one stretch cannot hold both values.
std::string ShowWarningText(std::string text, const model::page_setting_req& ps);

}  // namespace vesk::instruments
