#pragma once
// Display settings per user and the shared rules that apply them: the date forms, the time
// normalisation and the conversion of pressures and temperatures.
#include <map>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "base/clock.hpp"
#include "db/name_comparison.hpp"
#include "model/settings.hpp"
#include "shared/lookup_tables.hpp"

namespace vesk::shared {

/// The settings of a user who has none: "1", "1", "1", false, empty r5 (and empty opuser,
/// opuser_uuid).
model::page_setting_req DefaultPageSetting();

/// pageSetting: the kept display settings by login name, guarded by its own reader/writer lock.
/// Filled by the start-up load and changed by each successful save; entries are never removed.
/// Names are keyed as the settings table compares them, so that a save under any spelling that
/// the table takes for an account's name changes the settings that the account's requests read.
class PageSettings {
  public:
    /// How names compare (start-up, before the load): as page_setting.[user] does. Byte for byte
    /// until then.
    void SetNameComparison(db::NameComparison names);

    /// get_ps_info: a copy of the user's kept settings, or DefaultPageSetting() for a user
    /// without any. Readers get copies, so a later save never changes a running request.
    model::page_setting_req Get(std::string_view user) const;

    /// Keeps `ps` as the settings of `user` (replacing any), with its session token emptied.
    void Set(const std::string& user, model::page_setting_req ps);

  private:
    mutable std::shared_mutex mu_;
    db::NameComparison names_;
    std::map<std::string, model::page_setting_req, std::less<>> by_user_;  ///< by the name's key
};

/// do_time_by_ps: a stored date-time (at least 19 characters, "YYYY-MM-DD?hh:mm:ss...") written
/// in the user's date order with its time of day: year-month-day, month-day-year ("2") or
/// day/month/year ("3"), English month names when r4 is set. Empty when the text is shorter or
/// its first 10 characters are not three parts joined by "-".
std::string DoTimeByPs(const LookupTables& tables, std::string_view t, const model::page_setting_req& ps);

/// do_date_time_by_ps: as DoTimeByPs, for the date alone; the text needs only 10 characters.
std::string DoDateTimeByPs(const LookupTables& tables, std::string_view t, const model::page_setting_req& ps);

/// The time normalisation: a text of 19 characters or more becomes its first 10 characters, a
/// blank and its characters 12 to 19 (2024-03-07T09:05:01Z gives 2024-03-07 09:05:01); a
/// shorter text stays as it is.
std::string NormalizeTime(std::string_view t);

/// A stored time as shown: one of 19 characters or more normalised and written in the user's
/// date form (DoTimeByPs of NormalizeTime); a shorter text as it is.
std::string ShownTime(const LookupTables& tables, const std::string& t, const model::page_setting_req& ps);

/// The zero time of convert_2_time: earlier than every real time.
inline constexpr base::SysTime kZeroTime = base::SysTime::min();

/// convert_2_time: "YYYY-MM-DD hh:mm:ss" read as local time of this machine; kZeroTime when the
/// text has another form or names no real date. Times beyond the clock's range are clamped to it.
base::SysTime Convert2Time(std::string_view time_str);

/// A value shown in the user's unit.
struct ShownValue {
    std::string value;  ///< with exactly 2 decimals
    std::string unit;   ///< "psi" or "℉"
};

/// MPa to psi (x 145.038) and ℃ to ℉ (x 1.8 + 32), unrounded.
double MpaToPsi(double mpa);
double CelsiusToFahrenheit(double celsius);

/// The unit conversion: a value in exactly "MPa" when r1 is exactly "2", or in exactly "℃" when
/// r2 is exactly "2", converted and rounded to 2 decimals by decimal rounding; nullopt when the
/// value and its unit stay as they are.
std::optional<ShownValue> ConvertUnit(double v, std::string_view unit, const model::page_setting_req& ps);

}  // namespace vesk::shared
