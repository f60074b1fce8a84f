#pragma once
#include <string>

#include "base/lang.hpp"

namespace vesk::pdf {

/// A report text in both languages, side by side.
struct Texts {
    const char* zh;
    const char* en;
    std::string In(base::Lang lang) const { return lang == base::Lang::kEn ? en : zh; }
};

}  // namespace vesk::pdf
