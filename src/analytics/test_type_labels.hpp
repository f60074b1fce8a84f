#pragma once
// The labels of the well test-type mask.
#include <string>
#include <string_view>

#include "shared/lookup_tables.hpp"

namespace vesk::analytics {

/// The labels of a well's test types: the stored mask text read as a whole decimal number
/// (anything else is 0), the labels of bits 1, 2, 4, ... 64 that are set, joined by ",".
std::string TestTypeLabels(std::string_view mask_text, base::Lang lang);

}  // namespace vesk::analytics
