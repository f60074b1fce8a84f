#pragma once
// Statements of the battery run routes, the per-battery totals and their exports. Every value
// compared or stored is a bound parameter.
namespace vesk::batteries::sql {

// --- Battery runs (analysis_battery_well); a removal mark (op_flag 2) counts as no row ---

inline constexpr const char* kInsertUserRun =
    "insert into [analysis_battery_well] ([wellname],[sid],[iid],[b_code],[bt],[et],[use_t],[op_flag]) "
    "values (?,?,?,?,?,?,?,1)";
/// The run that a change or a removal finds: its kind (0 the collector's row, any other value a
/// user's; NULL counts as a user's). Never a mark.
inline constexpr const char* kRunToChange =
    "select COALESCE([op_flag],1) from [analysis_battery_well] where [ID]=? and COALESCE([op_flag],1)<>2";
/// A change of a run, as long as the run is still of the kind found.
inline constexpr const char* kUpdateUserRun =
    "update [analysis_battery_well] set [wellname]=?,[sid]=?,[iid]=?,[b_code]=?,[bt]=?,[et]=?,[use_t]=?,"
    "[op_flag]=1 where [ID]=? and COALESCE([op_flag],1)=?";
/// The mark of a collector run that a user changes: a copy of its row, so that the collector
/// neither writes the run again nor counts it beside the user's row.
inline constexpr const char* kMarkChangedRun =
    "insert into [analysis_battery_well] ([wellname],[sid],[iid],[b_code],[bt],[et],[use_t],[op_flag],"
    "[ClOUDACCOUNT],[service_type],[b_life]) select [wellname],[sid],[iid],[b_code],[bt],[et],[use_t],2,"
    "[ClOUDACCOUNT],[service_type],[b_life] from [analysis_battery_well] where [ID]=? and [op_flag]=0";
/// A removed collector run stays as its mark, so that the collector does not write it again.
inline constexpr const char* kMarkRunRemoved =
    "update [analysis_battery_well] set [op_flag]=2 where [ID]=? and COALESCE([op_flag],1)=?";
/// A removed user run is gone.
inline constexpr const char* kDeleteUserRun =
    "delete from [analysis_battery_well] where [ID]=? and COALESCE([op_flag],1)=?";
inline constexpr const char* kRunTable = "[analysis_battery_well]";
/// The columns of the battery usage reports; a run that users added has no account (empty).
inline constexpr const char* kReportRunColumns =
    "[wellname],[sid],[iid],[b_code],[bt],[et],[use_t],[op_flag],COALESCE([ClOUDACCOUNT],'')";
/// The runs of one code: this head, kRunColumns, kRunsOfCodeTail.
inline constexpr const char* kRunsOfCodeTail =
    " from [analysis_battery_well] where [b_code]=? and COALESCE([op_flag],0)<>2 order by [bt] desc,[ID] desc";
/// The codes of the runs under a filter: this head, then the WHERE clause, then kByCode.
inline constexpr const char* kDistinctRunCodes = "select distinct [b_code] from [analysis_battery_well]";
inline constexpr const char* kByCode = " order by [b_code]";
/// Each code of the runs under a filter with the hours of each of its totals rows, codes in order
/// and a code's rows in the order they were stored: this head, kDistinctRunCodes with the WHERE
/// clause, then kCodesWithUseTail. A code without totals has one row with NULL hours.
inline constexpr const char* kCodesWithUseHead = "select c.[b_code],a.[use_t] from (";
inline constexpr const char* kCodesWithUseTail =
    ") c left join [analysis_battery] a on a.[battery_code]=c.[b_code] order by c.[b_code],a.[ID]";

// --- Per-battery totals (analysis_battery) ---

inline constexpr const char* kTotalsTable = "[analysis_battery]";
inline constexpr const char* kTotalColumns = "[ID],[battery_sid],[battery_code],[use_t],[remaining_t],[b_life]";
inline constexpr const char* kSeriesLike = "[battery_sid] like ?";
inline constexpr const char* kCodeLike = "[battery_code] like ?";
/// Every total for the exports, newest row first.
inline constexpr const char* kExportTotals =
    "select [battery_sid],[battery_code],[use_t] from [analysis_battery] order by [ID] desc";

}  // namespace vesk::batteries::sql
