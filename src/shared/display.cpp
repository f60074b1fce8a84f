/*
 * Turns stored times, pressures and temperatures into the form a user has chosen, and keeps those
 * choices per user. A request takes a copy of its settings from PageSettings and passes it to the
 * formatting functions, which hold no state of their own. Date formatting works on the text by
 * position and by its dashes and does not check the calendar; only Convert2Time checks that a date
 * is real.
 */
#include "shared/display.hpp"

#include <chrono>
#include <ctime>
#include <limits>
#include <mutex>
#include <utility>
#include <vector>

#include "base/decimal.hpp"

namespace vesk::shared {
namespace {

constexpr std::size_t kDateLen = 10;
constexpr std::size_t kDateTimeLen = 19;

// The user's date order over the first 10 characters of t; empty when they are not three parts
// joined by "-".
std::string DateByPs(const LookupTables& tables, std::string_view t, const model::page_setting_req& ps) {
    // The parts are views into t, so nothing is copied until the result is joined.
    const auto date = t.substr(0, kDateLen);
    std::vector<std::string_view> parts;
    std::size_t from = 0;
    while (true) {
        const auto dash = date.find('-', from);
        parts.push_back(date.substr(from, dash == std::string_view::npos ? std::string_view::npos : dash - from));
        if (dash == std::string_view::npos) break;
        from = dash + 1;
    }
    // Only the number of parts is checked: an empty or non-numeric part passes through as it
    // stands.
    if (parts.size() != 3) return {};
    const auto year = parts[0];
    auto month = parts[1];
    const auto day = parts[2];
    if (ps.r4) {
        // A month that the table does not know keeps its original text.
        if (const auto name = tables.MonthEnName(month)) month = *name;
    }

    std::string out;
    const auto join = [&out](std::string_view a, std::string_view b, std::string_view c, char sep) {
        out.append(a).push_back(sep);
        out.append(b).push_back(sep);
        out.append(c);
    };
    // With r4 set, 2024-03-07 becomes Mar-07-2024 here, 07/Mar/2024 for "3" and 2024-Mar-07 for
    // any other r3.
    if (ps.r3 == "2") {
        join(month, day, year, '-');
    } else if (ps.r3 == "3") {
        join(day, month, year, '/');
    } else {
        join(year, month, day, '-');
    }
    return out;
}

// Reads len decimal digits from pos without a bounds check, so the caller must have checked the
// length. On false, value may hold a partly read number.
bool Digits(std::string_view s, std::size_t pos, std::size_t len, int& value) {
    value = 0;
    for (std::size_t i = pos; i < pos + len; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        value = value * 10 + (s[i] - '0');
    }
    return true;
}

}  // namespace

model::page_setting_req DefaultPageSetting() {
    model::page_setting_req ps;
    // These values select year-month-day and leave MPa and ℃ unconverted.
    ps.r1 = "1";
    ps.r2 = "1";
    ps.r3 = "1";
    return ps;
}

// Entries already kept are not keyed again, so a change after the first Set could leave them out
// of reach.
void PageSettings::SetNameComparison(db::NameComparison names) {
    std::unique_lock lock(mu_);
    names_ = std::move(names);
}

model::page_setting_req PageSettings::Get(std::string_view user) const {
    // The lock also covers names_, and is held until the result has been copied out.
    std::shared_lock lock(mu_);
    const auto it = by_user_.find(names_.Key(user));
    return it == by_user_.end() ? DefaultPageSetting() : it->second;
}

void PageSettings::Set(const std::string& user, model::page_setting_req ps) {
    // The token is emptied in the by-value copy, so it never enters the map and the caller's
    // object is untouched.
    ps.opuser_uuid.clear();
    std::unique_lock lock(mu_);
    by_user_.insert_or_assign(names_.Key(user), std::move(ps));
}

std::string DoTimeByPs(const LookupTables& tables, std::string_view t, const model::page_setting_req& ps) {
    if (t.size() < kDateTimeLen) return {};
    auto out = DateByPs(tables, t, ps);
    if (out.empty()) return {};
    out.push_back(' ');
    // Index 10, the separator, is skipped whatever it is, so a "T" and a blank give the same
    // result.
    out.append(t.substr(11, 8));
    return out;
}

std::string DoDateTimeByPs(const LookupTables& tables, std::string_view t, const model::page_setting_req& ps) {
    if (t.size() < kDateLen) return {};
    return DateByPs(tables, t, ps);
}

std::string NormalizeTime(std::string_view t) {
    if (t.size() < kDateTimeLen) return std::string(t);
    std::string out(t.substr(0, kDateLen));
    out.push_back(' ');
    out.append(t.substr(11, 8));
    return out;
}

std::string ShownTime(const LookupTables& tables, const std::string& t, const model::page_setting_req& ps) {
    if (t.size() < kDateTimeLen) return t;
    // A long text whose date part does not split in three comes out empty, while a short one is
    // returned unchanged.
    return DoTimeByPs(tables, NormalizeTime(t), ps);
}

base::SysTime Convert2Time(std::string_view s) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The size is compared first; the fixed indexes and the Digits calls after it rely on that.
    if (s.size() != kDateTimeLen || s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != ':' || s[16] != ':' ||
        !Digits(s, 0, 4, year) || !Digits(s, 5, 2, month) || !Digits(s, 8, 2, day) || !Digits(s, 11, 2, hour) ||
        !Digits(s, 14, 2, minute) || !Digits(s, 17, 2, second)) {
        return kZeroTime;
    }
    const std::chrono::year_month_day ymd{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                          std::chrono::day(static_cast<unsigned>(day))};
    // Refuses days such as 2023-02-29, and also a leap second written as 60.
    if (!ymd.ok() || hour > 23 || minute > 59 || second > 59) return kZeroTime;

    const std::time_t secs = base::LocalSeconds(year, month, day, hour, minute, second);  // years 0 to 9999 fit
    using std::chrono::seconds;
    // The limits are one second inside the clock's range, so that converting the seconds to the
    // clock's finer unit cannot overflow.
    constexpr auto kMinSecs = std::chrono::duration_cast<seconds>(base::SysTime::duration::min()).count() + 1;
    constexpr auto kMaxSecs = std::chrono::duration_cast<seconds>(base::SysTime::duration::max()).count() - 1;
    const auto count = static_cast<long long>(secs);
    if (count < kMinSecs) return base::SysTime::min();
    if (count > kMaxSecs) return base::SysTime::max();
    return base::SysTime(std::chrono::duration_cast<base::SysTime::duration>(seconds(count)));
}

double MpaToPsi(double mpa) { return mpa * 145.038; }

double CelsiusToFahrenheit(double celsius) { return celsius * 1.8 + 32; }

std::optional<ShownValue> ConvertUnit(double v, std::string_view unit, const model::page_setting_req& ps) {
    // Rounding follows the conversion: 10 MPa is shown as 1450.38 psi, and 25 ℃ below as 77.00 ℉.
    if (unit == "MPa" && ps.r1 == "2") return ShownValue{base::RoundHalfAwayFixed(MpaToPsi(v), 2), "psi"};
    if (unit == "℃" && ps.r2 == "2") return ShownValue{base::RoundHalfAwayFixed(CelsiusToFahrenheit(v), 2), "℉"};
    return std::nullopt;
}

}  // namespace vesk::shared
