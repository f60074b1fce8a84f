#pragma once
#include <string>

#include "shared/lookup_tables.hpp"

namespace vesk::reports {

/// A report text in both languages, side by side.
struct Texts {
    const char* zh;
    const char* en;
    std::string In(core::Lang lang) const { return lang == core::Lang::kEn ? en : zh; }
};

}  // namespace vesk::reports
