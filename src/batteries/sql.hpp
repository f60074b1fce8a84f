#pragma once
// Statements of the battery subsystem. Every value compared or stored is a bound parameter; only
// column names and fixed conditions stand in the text.
namespace vesk::batteries::sql {

// --- The change records (main database) ---

/// The wells with a change record later than the cut-off, each with the codes put into it later
/// than the cut-off: a run of the pass per well and code, in this order.
inline constexpr const char* kChangedCodes =
    "select distinct [6700],[6707] from [BATTERYRECORD] where [6703]>? order by [6700],[6707]";
/// Every change record of the wells with one later than the cut-off, oldest first: a run starts at
/// the first put-in of its code that reads, and ends at the last removal of it not before that
/// start. Records that tie here give the same start or end.
inline constexpr const char* kChangesOfChangedWells =
    "select [6700],[6703],[6704],[6705],[6707],[6711] from [BATTERYRECORD] where [6700] in "
    "(select [6700] from [BATTERYRECORD] where [6703]>?) order by [6703],[6704],[6705]";

// --- A well's own database ---

// A marked read: windows as tables "c" (with an end: [i], [a] the start, [b] the end) and "o"
// (without: [i], [a]), then a column's rows, then " union all select c.[a],<kind>,c.[i]... from c"
// and the like for each bound, each a marker row ([v] the bound, [k] its kind, [i] its window),
// and " order by [v],[k],[i]". The database sorts the bounds among the rows by its own comparison
// of the column, so that each window is the rows between its two markers.

/// The well's distinct decoded stamps as rows of a marked read ([k] 1), the stamp in [v]: this,
/// the bounds (a window's bounds are both exclusive), then kStampRowsEnd, which makes them
/// distinct in the order of the column's index.
inline constexpr const char* kStampRows =
    "select d.[4304] as [v],1 as [k],0 as [i] from [DECODETABLE] d where d.[4304] is not null";
inline constexpr const char* kStampsAfter = " and d.[4304]>?";
inline constexpr const char* kStampsBefore = " and d.[4304]<?";
inline constexpr const char* kStampRowsEnd = " group by d.[4304]";
/// The construction-log rows that have a state and a time as rows of a marked read ([k] 1, [i] the
/// ID, so that rows of one time keep their order), the time in [v], with the state after them.
inline constexpr const char* kTripRows =
    "select e.[5219] as [v],1 as [k],e.[ID] as [i],e.[5203] as [s] from [EQUIPMENTRECORDS] e "
    "where COALESCE(e.[5203],'')<>'' and COALESCE(e.[5219],'')<>''";
/// The construction-log rows from a bound, and up to one: a window's bounds are both inclusive.
inline constexpr const char* kTripRowsFrom = " and e.[5219]>=?";
inline constexpr const char* kTripRowsTo = " and e.[5219]<=?";
/// The columns of the markers of kTripRows after [i].
inline constexpr const char* kTripMarkerRest = ",''";

// Each statement below runs over a table "w" of windows: [i] its number, [a] its start.

/// The rest of the select of the tool combination of the newest construction-log row before a
/// window's start [a]; its rows follow kByWindow.
inline constexpr const char* kToolsBeforeWindowRest =
    "from [EQUIPMENTRECORDS] e where e.[5219]<w.[a] order by e.[5219] desc,e.[ID] desc";
inline constexpr const char* kByWindow = " order by w.[i]";
/// The rest of the select of the tool combination of the newest construction-log row.
inline constexpr const char* kToolsNewestRest =
    "from [EQUIPMENTRECORDS] where [5219] is not null order by [5219] desc,[ID] desc";

// --- Battery runs (main database) ---

/// A well's collector rows with their well name, what identifies their runs (the code and the
/// start), then what the pass writes into them.
inline constexpr const char* kCollectorRowsOf =
    "select [wellname],[ID],[b_code],[bt],[sid],[iid],[et],[use_t],[ClOUDACCOUNT],[service_type],[b_life] "
    "from [analysis_battery_well] where [wellname]=? and [op_flag]=0 order by [ID]";
/// The well name, code and start of each run of a well that users removed (or changed): the
/// collector never writes these runs again.
inline constexpr const char* kRemovalMarksOf =
    "select [wellname],[b_code],[bt] from [analysis_battery_well] where [wellname]=? and [op_flag]=2";
/// Stores a run into its collector row, unless a user has taken the row over since it was read.
inline constexpr const char* kUpdateCollectorRow =
    "update [analysis_battery_well] set [sid]=?,[iid]=?,[et]=?,[use_t]=?,[ClOUDACCOUNT]=?,[service_type]=?,"
    "[b_life]=? where [ID]=? and [op_flag]=0";
/// Removes a collector row whose run the pass no longer stores, unless a user has taken it over.
inline constexpr const char* kDeleteCollectorRow = "delete from [analysis_battery_well] where [ID]=? and [op_flag]=0";
/// Stores one collector row.
inline constexpr const char* kInsertRun =
    "insert into [analysis_battery_well] ([wellname],[sid],[iid],[b_code],[bt],[et],[use_t],[op_flag],"
    "[ClOUDACCOUNT],[service_type],[b_life]) values (?,?,?,?,?,?,?,?,?,?,?)";

}  // namespace vesk::batteries::sql
