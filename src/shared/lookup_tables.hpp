#pragma once
// The built-in lookup tables: parameter code to display name and unit in both languages, and
// month number to English month name. Filled once on the start-up path, read-only afterwards,
// so readers need no lock.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/lang.hpp"

namespace vesk::shared {

/// The first parameter code of the steering tool's block of 40 codes.
inline constexpr std::int32_t kQkStart = 212;

class LookupTables {
  public:
    /// initwellParaNameMap: builds the Chinese name table anew.
    void FillWellParaNameMap();
    /// initwellParaUnitMap: builds the Chinese unit table anew.
    void FillWellParaUnitMap();
    /// initwellParaNameMap_en: builds the English name table anew.
    void FillWellParaNameMapEn();
    /// initwellParaUnitMap_en: builds the English unit table anew.
    void FillWellParaUnitMapEn();
    /// init_month_en_name: builds the month-name table anew.
    void FillMonthEnName();

    /// The display name of a parameter; a code without an entry is named by its decimal number.
    std::string ParaName(std::int32_t code, base::Lang lang) const;
    /// The unit of a parameter (possibly empty); a code without an entry has the empty unit.
    std::string ParaUnit(std::int32_t code, base::Lang lang) const;

    /// The table entries themselves: nullptr for a code without an entry.
    const std::string* FindParaName(std::int32_t code, base::Lang lang) const;
    const std::string* FindParaUnit(std::int32_t code, base::Lang lang) const;

    /// month_en_name: "01".."12" to "Jan".."Dec" ("June", "July" in full); no entry for any
    /// other text, in which case dates keep the month as written.
    std::optional<std::string_view> MonthEnName(std::string_view month) const;

  private:
    using CodeMap = std::unordered_map<std::int32_t, std::string>;
    const CodeMap& Names(base::Lang lang) const { return lang == base::Lang::kEn ? name_en_ : name_zh_; }
    const CodeMap& Units(base::Lang lang) const { return lang == base::Lang::kEn ? unit_en_ : unit_zh_; }

    CodeMap name_zh_;                                        // wellParaNameMap
    CodeMap unit_zh_;                                        // wellParaUnitMap
    CodeMap name_en_;                                        // wellParaNameMap_en
    CodeMap unit_en_;                                        // wellParaUnitMap_en
    std::unordered_map<std::string, std::string> month_en_;  // month_en_name
};

}  // namespace vesk::shared
