#pragma once
// Statements of the life-cycle registers: repair records (life_cycle_manager), note records
// (life_cycle_manager_ex), firmware-version records (life_cycle_manager_device) and the
// maintenance results they look into (analysis_result_mss).
namespace vesk::instruments::lcm_sql {

inline constexpr const char* kRepairTable = "[life_cycle_manager]";
inline constexpr const char* kRepairCheck =
    "SELECT COUNT([ID]) FROM [life_cycle_manager] WHERE [sid]=? AND [iid]=? AND [ID]=?";
inline constexpr const char* kRepairInsert =
    "INSERT INTO [life_cycle_manager]([sid],[iid],[repair_cnt],[repair_level],[repair_context],[time],[user]) "
    "VALUES(?,?,?,?,?,?,?)";
inline constexpr const char* kRepairUpdate =
    "UPDATE [life_cycle_manager] SET [sid]=?,[iid]=?,[repair_cnt]=?,[repair_level]=?,[repair_context]=?,[time]=?,"
    "[user]=? WHERE [ID]=?";
inline constexpr const char* kRepairDelete = "DELETE FROM [life_cycle_manager] WHERE [ID]=?";
/// The columns of a repair record, in the order the row reader takes them.
inline constexpr const char* kRepairColumns =
    "[ID],[sid],[iid],[repair_cnt],[repair_level],[repair_context],[time],[user]";

inline constexpr const char* kNoteTable = "[life_cycle_manager_ex]";
inline constexpr const char* kNoteCheck =
    "SELECT COUNT([ID]) FROM [life_cycle_manager_ex] WHERE [sid]=? AND [iid]=? AND [ID]=?";
inline constexpr const char* kNoteInsert =
    "INSERT INTO [life_cycle_manager_ex]([sid],[iid],[note],[time],[op_user]) VALUES(?,?,?,?,?)";
inline constexpr const char* kNoteUpdate =
    "UPDATE [life_cycle_manager_ex] SET [sid]=?,[iid]=?,[note]=?,[time]=?,[op_user]=? WHERE [ID]=?";
inline constexpr const char* kNoteDelete = "DELETE FROM [life_cycle_manager_ex] WHERE [ID]=?";
inline constexpr const char* kNoteColumns = "[ID],[sid],[iid],[note],[time],[op_user]";

/// Filters of both lists (the time bounds are exclusive).
inline constexpr const char* kTimeAfter = "[time]>?";
inline constexpr const char* kTimeBefore = "[time]<?";
inline constexpr const char* kSidLike = "[sid] LIKE ?";
inline constexpr const char* kIidLike = "[iid] LIKE ?";

inline constexpr const char* kDeviceTable = "[life_cycle_manager_device]";
inline constexpr const char* kDevicePairCount =
    "SELECT COUNT([ID]) FROM [life_cycle_manager_device] WHERE [sid]=? AND [iid]=?";
inline constexpr const char* kDeviceOtherPairCount =
    "SELECT COUNT([ID]) FROM [life_cycle_manager_device] WHERE [sid]=? AND [iid]=? AND [ID]<>?";
inline constexpr const char* kDeviceInsert =
    "INSERT INTO [life_cycle_manager_device]([sid],[iid],[ver],[op_user],[op_time]) VALUES(?,?,?,?,?)";
inline constexpr const char* kDeviceUpdate =
    "UPDATE [life_cycle_manager_device] SET [sid]=?,[iid]=?,[ver]=?,[op_user]=?,[op_time]=? WHERE [ID]=?";
inline constexpr const char* kDeviceDelete = "DELETE FROM [life_cycle_manager_device] WHERE [ID]=?";
inline constexpr const char* kDeviceColumns = "[ID],[sid],[iid],[ver],[op_user],[op_time],[if_warning]";
inline constexpr const char* kDeviceTimeAfter = "[op_time]>?";
inline constexpr const char* kDeviceTimeBefore = "[op_time]<?";
/// The version warning: raised on every record of the pair, never lowered.
inline constexpr const char* kDeviceRaiseWarning =
    "UPDATE [life_cycle_manager_device] SET [if_warning]=1 WHERE [sid]=? AND [iid]=?";
/// The pair's maintenance results; the working-time condition (a Dialect form) follows the last AND.
inline constexpr const char* kMssLongRunsCount =
    "SELECT COUNT([ID]) FROM [analysis_result_mss] WHERE [series]=? AND [instrument_id]=? AND ";

inline constexpr const char* kMssTable = "[analysis_result_mss]";
inline constexpr const char* kMssColumns = "[ID],[wellname],[workTime],[totalWorkTime],[total_footage]";
/// Rows marked unavailable are never listed; a NULL mark does not match either.
inline constexpr const char* kMssAvailable = "[if_available]<>1";
inline constexpr const char* kMssSeries = "[series]=?";
inline constexpr const char* kMssInstrument = "[instrument_id]=?";

}  // namespace vesk::instruments::lcm_sql
