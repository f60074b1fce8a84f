#pragma once
// The text rules of the temperature intervals, the working hours and the construction log.
#include <string>
#include <string_view>

#include "model/settings.hpp"
#include "shared/lookup_tables.hpp"

namespace vesk::analytics {

/// Every occurrence of `from` in `text` replaced by `to`, left to right.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to);

/// A stored interval "lower~upper" (whole degrees Celsius) in the unit of `r2` ("2" ℉, else ℃),
/// each bound written with two decimals. Only a text with exactly one "~" is converted; a bound
/// that is not a whole number (optional sign, digits) counts as 0, one beyond the 32-bit range as
/// its nearest end. Values are single precision: n, or n x 1.8 + 32 rounded at each step.
std::string ConvertTempSection(std::string_view section, std::string_view r2);

/// A duration with the Chinese unit words in English: "3小时20分钟5秒" gives "3h 20m 5s".
std::string EnglishDuration(std::string text);

/// A well's working time with English unit words: "天" as "d " on the page ("d" in the file),
/// then "小时" as "hrs".
std::string EnglishWorkTime(std::string text, bool page);

/// The save time of a construction-log line as shown: normalised, empty for the zero date
/// "1900-01-01 00:00:00", then in the user's date form. On the page a text shorter than 19
/// characters is empty; in the file it stays as stored.
std::string LogSaveTime(const shared::LookupTables& tables, std::string_view stored, const model::page_setting_req& ps,
                        bool page);

}  // namespace vesk::analytics
