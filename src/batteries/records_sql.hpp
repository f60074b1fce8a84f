#pragma once
// Statements of the per-battery roll-up and of the rated-life and battery-to-instrument records.
// Every value compared or stored is a bound parameter.
namespace vesk::batteries::sql {

// --- The per-battery roll-up (runs that users marked as removed, op_flag 2, are left out) ---

/// Every code with the starts of its runs, newest start first: a code's first row places it.
inline constexpr const char* kRollupCodes =
    "select distinct [b_code],[bt] from [analysis_battery_well] where [b_code] is not null and [bt] is not null "
    "and ([op_flag] is null or [op_flag]<>2) order by [bt] desc,[b_code]";
/// The hours of each run of a code.
inline constexpr const char* kRollupUseT =
    "select [use_t] from [analysis_battery_well] where [b_code]=? and [use_t] is not null "
    "and ([op_flag] is null or [op_flag]<>2) order by [ID]";
/// The rated lives that the runs of a code carry; the last one read counts.
inline constexpr const char* kRollupRunLife =
    "select [b_life] from [analysis_battery_well] where [b_code]=? and [b_life]>0 "
    "and ([op_flag] is null or [op_flag]<>2) order by [ID]";
/// The rated lives of a code's parts: this head, then one "?" per part, comma-separated, then ")".
inline constexpr const char* kRatedLivesOfHead = "select [b_life] from [battery_life] where [b_code] in (";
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
