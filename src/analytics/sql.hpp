#pragma once
// Statements of the analytics. `user` is a reserved word on SQL Server, hence [user].
namespace vesk::analytics::sql {

/// The statements on one table of series-merge settings.
struct SettingsSql {
    /// One user's settings, ordered by ID so that, of two settings naming one old series
    /// number, the later one wins in a fixed way.
    const char* of_user;
    const char* insert;  ///< user, old series list, new series number
    const char* update;  ///< old series list, new series number; ID, user
    const char* remove;  ///< ID, user
};

inline constexpr SettingsSql kMsSettings{
    "SELECT [ID],[old_series_num],[new_series_num] FROM [user_ms_setting] WHERE [user] = ? ORDER BY [ID]",
    "INSERT INTO [user_ms_setting] ([user],[old_series_num],[new_series_num]) VALUES (?,?,?)",
    "UPDATE [user_ms_setting] SET [old_series_num] = ?,[new_series_num] = ? WHERE [ID] = ? AND [user] = ?",
    "DELETE FROM [user_ms_setting] WHERE [ID] = ? AND [user] = ?",
};

inline constexpr SettingsSql kFrSettings{
    "SELECT [ID],[old_series_num],[new_series_num] FROM [user_fr_setting] WHERE [user] = ? ORDER BY [ID]",
    "INSERT INTO [user_fr_setting] ([user],[old_series_num],[new_series_num]) VALUES (?,?,?)",
    "UPDATE [user_fr_setting] SET [old_series_num] = ?,[new_series_num] = ? WHERE [ID] = ? AND [user] = ?",
    "DELETE FROM [user_fr_setting] WHERE [ID] = ? AND [user] = ?",
};

/// The MTBF rows shown: `if_available` 1 and NULL are left out. Rows of one series follow their ID.
inline constexpr const char* kMtbfRows =
    "SELECT [series_num],[fault_cnt],[total_worktime],[mf] FROM [mtbf_analysis_result] WHERE [if_available] <> 1 "
    "ORDER BY [series_num], [ID]";

inline constexpr const char* kFaultRateRows =
    "SELECT [series_num],[fault_cnt],[depth],[fault_rate] FROM [fault_rate_analysis_result] "
    "order by [series_num], [ID]";

}  // namespace vesk::analytics::sql
