#pragma once
// The theme part of every workbook (xl/theme/theme1.xml), kept apart for its length.
#include <string_view>

namespace vesk::base {

extern const std::string_view kXlsxTheme;

}  // namespace vesk::base
