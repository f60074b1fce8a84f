#pragma once
// The engineering-service value normalisation: the display form of a record's numbers for the
// acting user, shared by the record routes and the workbook.
#include <string>
#include <string_view>

#include "model/engineering_services.hpp"
#include "model/settings.hpp"

namespace vesk::fieldservice {

/// A text member read as a 64-bit decimal: an optional sign, digits with an optional point, an
/// optional exponent, and nothing else. Any other text (the empty one, blanks, "inf", "nan"
/// included) and a number beyond the 64-bit range count as 0.
double EsNumber(std::string_view text);

/// The text member in its display form: EsNumber rounded half away from zero to two decimals on
/// its shortest decimal form, written with exactly two decimals and never as "-0.00".
std::string EsTwoDecimals(std::string_view text);

/// Normalises the record once for the user's settings: the seven two-decimal texts as
/// EsTwoDecimals; MaxPressure and MaxTemp widened, rounded to two decimals, converted to psi or
/// ℉ only when r1 or r2 is exactly "2" and rounded again, then stored back at 32 bits.
void NormalizeEs(model::EngineeringServices& es, const model::page_setting_req& ps);

}  // namespace vesk::fieldservice
