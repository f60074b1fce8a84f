#pragma once
// Statements of the equipment asset register (EQUIPMENTASSETS), a well's instrument warnings
// (analysis_tool_warning) and the per-well advisories and repair records read from the
// maintenance results (analysis_result_mss).
namespace vesk::instruments::sql {

/// A well's assets, the row the other program ranks highest first and, of equal rank, the newest
/// first; the columns in the order of the list's row reader.
inline constexpr const char* kAssetList =
    "SELECT [ID],[6803],[6804],[6805],[6806],[6807],[6808],[6809],[6810],[6811],[6812],[6813],[6820] "
    "FROM [EQUIPMENTASSETS] WHERE [6800]=? ORDER BY [6802] DESC, [ID] DESC";
/// Rows added here carry the flag "1"; the ranking column keeps its default.
inline constexpr const char* kAssetInsert =
    "INSERT INTO [EQUIPMENTASSETS]([6800],[6803],[6804],[6805],[6806],[6807],[6808],[6809],[6810],[6811],[6812],"
    "[6813],[6820]) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,'1')";
/// A change leaves the well, the ranking and the flag as they are.
inline constexpr const char* kAssetUpdate =
    "UPDATE [EQUIPMENTASSETS] SET [6803]=?,[6804]=?,[6805]=?,[6806]=?,[6807]=?,[6808]=?,[6809]=?,[6810]=?,"
    "[6811]=?,[6812]=?,[6813]=? WHERE [ID]=?";
inline constexpr const char* kAssetDelete = "DELETE FROM [EQUIPMENTASSETS] WHERE [ID]=?";

/// A well's warnings, newest first (of equal time the last stored first), with the Chinese or the
/// English text.
inline constexpr const char* kToolWarnings =
    "SELECT [time],[err_level],[context] FROM [analysis_tool_warning] WHERE [wellname]=? "
    "ORDER BY [time] DESC, [ID] DESC";
inline constexpr const char* kToolWarningsEn =
    "SELECT [time],[err_level],[context_en] FROM [analysis_tool_warning] WHERE [wellname]=? "
    "ORDER BY [time] DESC, [ID] DESC";

/// The repair records (the columns of lcm_sql::kRepairColumns) of every instrument that a well's
/// maintenance results name, available or not, by series and id: instrument after instrument,
/// each instrument once and its records newest first.
inline constexpr const char* kWellInstrumentRepairs =
    "SELECT r.[ID],r.[sid],r.[iid],r.[repair_cnt],r.[repair_level],r.[repair_context],r.[time],r.[user] "
    "FROM (SELECT DISTINCT [series],[instrument_id] FROM [analysis_result_mss] WHERE [wellname]=?) t "
    "JOIN [life_cycle_manager] r ON r.[sid]=t.[series] AND r.[iid]=t.[instrument_id] "
    "ORDER BY t.[series],t.[instrument_id],r.[time] DESC,r.[ID] DESC";

/// The advisories' rows; the conditions of the request follow, each after " AND ", then the order
/// in which the rows were stored.
inline constexpr const char* kAdvisoryRows =
    "SELECT [series],[instrument_id],[ver],[lastVer],[workTime] FROM [analysis_result_mss] WHERE [if_available]<>1";
inline constexpr const char* kAdvisoryOrder = " ORDER BY [ID]";
inline constexpr const char* kAdvisoryWell = "[wellname]=?";
inline constexpr const char* kAdvisorySeries = "[series] LIKE ?";
inline constexpr const char* kAdvisoryInstrument = "[instrument_id] LIKE ?";
inline constexpr const char* kAdvisoryServiceType = "[service_type]=1";
inline constexpr const char* kAdvisoryCloud = "[ClOUDACCOUNT]=?";

}  // namespace vesk::instruments::sql
