#pragma once
// Statements of the per-battery roll-up and of the rated-life and battery-to-instrument records.
// Every value compared or stored is a bound parameter.
#include <string>

#include "batteries/runs.hpp"

namespace vesk::batteries::sql {

// --- The per-battery roll-up (runs that users marked as removed are left out: kLiveRun) ---

/// Every run's code and start, newest start first, then by code and ID: a battery's first row
/// places it, and the first row of its last start names it.
inline std::string RollupCodes() {
    return std::string("select [b_code],[bt] from [analysis_battery_well] ") +
           "where [b_code] is not null and [bt] is not null and " + kLiveRun + " order by [bt] desc,[b_code],[ID]";
}
/// Every run with its hours and the rated life it carries when that is above 0 (NULL otherwise),
/// in the order the runs were stored; each code's hours are added and its last rated life taken
/// in this order.
inline std::string RollupRuns() {
    return std::string("select [b_code],[use_t],case when [b_life]>0 then [b_life] end ") +
           "from [analysis_battery_well] where [b_code] is not null and " + kLiveRun + " order by [ID]";
}
/// Every rated-life record in the order it was stored: a code's parts add theirs in this order.
inline constexpr const char* kRatedLives =
    "select [b_code],[b_life] from [battery_life] where [b_code] is not null order by [ID]";
/// Empties the totals before they are rebuilt.
inline constexpr const char* kDeleteTotals = "delete from [analysis_battery] where [ID]>0";
/// Stores the totals of one code.
inline constexpr const char* kInsertTotal =
    "insert into [analysis_battery] ([battery_sid],[battery_code],[use_t],[remaining_t],[b_life]) values (?,?,?,?,?)";

// --- Rated lives (battery_life) ---

inline constexpr const char* kListRatedLives = "select [ID],[b_code],[b_life] from [battery_life]";
inline constexpr const char* kByIdDesc = " order by [ID] desc";
inline constexpr const char* kDeleteRatedLivesOf = "delete from [battery_life] where [b_code]=?";
inline constexpr const char* kInsertRatedLife = "insert into [battery_life] ([b_code],[b_life]) values (?,?)";
inline constexpr const char* kDeleteRatedLife = "delete from [battery_life] where [ID]=?";

// --- Battery-to-instrument records (battery_base) ---

inline constexpr const char* kListBatteryBase = "select [ID],[b_id],[b_code],[sid],[iid] from [battery_base]";
inline constexpr const char* kDeleteBatteryBaseOf = "delete from [battery_base] where [b_id]=? and [b_code]=?";
inline constexpr const char* kInsertBatteryBase =
    "insert into [battery_base] ([b_id],[b_code],[sid],[iid]) values (?,?,?,?)";
inline constexpr const char* kDeleteBatteryBase = "delete from [battery_base] where [ID]=?";

}  // namespace vesk::batteries::sql
