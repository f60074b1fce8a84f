#pragma once
// Statements of the battery subsystem. Every value compared or stored is a bound parameter; only
// column names and fixed conditions stand in the text.
namespace vesk::batteries::sql {

// --- The change records (main database) ---

/// The wells with a change record later than the cut-off.
inline constexpr const char* kChangedWells =
    "select distinct [6700] from [BATTERYRECORD] where [6703]>? order by [6700]";
/// The codes put into one well later than the cut-off.
inline constexpr const char* kChangedCodes =
    "select distinct [6707] from [BATTERYRECORD] where [6700]=? and [6703]>? order by [6707]";
/// Every put-in record of a code in a well, oldest first: the first gives the run's start.
inline constexpr const char* kPutIns =
    "select distinct [6703],[6704],[6705] from [BATTERYRECORD] where [6700]=? and [6707]=? "
    "order by [6703],[6704],[6705]";
/// Every removal of a code from a well, oldest first: the last one not before the start ends the run.
inline constexpr const char* kRemovals =
    "select distinct [6703] from [BATTERYRECORD] where [6700]=? and [6711]=? order by [6703]";

// --- A well's own database ---

/// Decoded stamps after a start (exclusive), ascending.
inline constexpr const char* kStampsFrom =
    "select distinct [4304] from [DECODETABLE] where [4304] is not null and [4304]>? order by [4304]";
/// Decoded stamps between a start and an end (both exclusive), ascending.
inline constexpr const char* kStampsBetween =
    "select distinct [4304] from [DECODETABLE] where [4304] is not null and [4304]>? and [4304]<? "
    "order by [4304]";
/// The tool combination of the newest construction-log row before a time.
inline constexpr const char* kToolsBeforeWhere = "[5219]<? order by [5219] desc,[ID] desc";
/// The tool combination of the newest construction-log row.
inline constexpr const char* kToolsNewestWhere = "[5219] is not null order by [5219] desc,[ID] desc";

// --- Battery runs (main database) ---

/// A well's collector rows with what identifies their runs: the code and the start.
inline constexpr const char* kCollectorRowsOf =
    "select [ID],[b_code],[bt] from [analysis_battery_well] where [wellname]=? and [op_flag]=0 order by [ID]";
/// The code and the start of each run of a well that users removed (or changed): the collector
/// never writes these runs again.
inline constexpr const char* kRemovalMarksOf =
    "select [b_code],[bt] from [analysis_battery_well] where [wellname]=? and [op_flag]=2";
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
