/*
 * Keeps SQL as constant text with ? placeholders, so a caller must bind its values in the order
 * the placeholders stand. Register records are reached by [ID] or by the pair [6500], [6501],
 * while mirror updates and deletes go by [series] and [instrument_id] alone. The column lists and
 * LIKE conditions are fragments: the position list and its export combine them with the mirror
 * table's name and read the rows by column index.
 */
#pragma once
// Statements of the authorization register (AUTHINFO), its mirror (analysis_result_authorize)
// and the operation history.
namespace vesk::instruments::auth_sql {

inline constexpr const char* kAuthTable = "[AUTHINFO]";
inline constexpr const char* kPairCount = "SELECT COUNT([ID]) FROM [AUTHINFO] WHERE [6500]=? AND [6501]=?";
// Excluding the record's own [ID] lets an update keep its pair without counting itself as a
// duplicate.
inline constexpr const char* kOtherPairCount =
    "SELECT COUNT([ID]) FROM [AUTHINFO] WHERE [6500]=? AND [6501]=? AND [ID]<>?";
inline constexpr const char* kInsert =
    "INSERT INTO [AUTHINFO]([6500],[6501],[6502],[6503],[6504],[6505],[6506],[6507],[6508],[6509],[6510],[6511],"
    "[6512]) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?)";
// Binds the thirteen values of kInsert in the same order, then [ID] as the fourteenth.
inline constexpr const char* kUpdate =
    "UPDATE [AUTHINFO] SET [6500]=?,[6501]=?,[6502]=?,[6503]=?,[6504]=?,[6505]=?,[6506]=?,[6507]=?,[6508]=?,[6509]=?,"
    "[6510]=?,[6511]=?,[6512]=? WHERE [ID]=?";
inline constexpr const char* kPairById = "SELECT [6500],[6501],[6503] FROM [AUTHINFO] WHERE [ID]=?";
inline constexpr const char* kDelete = "DELETE FROM [AUTHINFO] WHERE [ID]=?";
// Reaches every record of the pair and leaves [6504] to [6507] and [6509] as they were.
inline constexpr const char* kRenew =
    "UPDATE [AUTHINFO] SET [6502]=?,[6503]=?,[6508]=?,[6510]=?,[6511]=?,[6512]=? WHERE [6500]=? AND [6501]=?";
inline constexpr const char* kColumns =
    "[ID],[6500],[6501],[6502],[6503],[6504],[6505],[6506],[6507],[6508],[6509],[6510],[6511],[6512]";
inline constexpr const char* kSeriesLike = "[6500] LIKE ?";
inline constexpr const char* kInstrumentLike = "[6501] LIKE ?";

inline constexpr const char* kInsertHistory =
    "INSERT INTO [user_op_history]([username],[time],[op_type],[op_text]) VALUES(?,?,?,?)";

inline constexpr const char* kMirrorTable = "[analysis_result_authorize]";
inline constexpr const char* kMirrorInsert =
    "INSERT INTO [analysis_result_authorize]([ID],[series],[instrument_id],[auth_date],[expire_date],[longitude],"
    "[latitude],[auth_mark],[authorizer]) VALUES(?,?,?,?,?,?,?,?,?)";
inline constexpr const char* kMirrorUpdate =
    "UPDATE [analysis_result_authorize] SET [auth_date]=?,[expire_date]=?,[longitude]=?,[latitude]=?,[auth_mark]=?,"
    "[authorizer]=? WHERE [series]=? AND [instrument_id]=?";
inline constexpr const char* kMirrorDelete =
    "DELETE FROM [analysis_result_authorize] WHERE [series]=? AND [instrument_id]=?";
inline constexpr const char* kMirrorRenew =
    "UPDATE [analysis_result_authorize] SET [auth_date]=?,[expire_date]=?,[authorizer]=? WHERE [series]=? AND "
    "[instrument_id]=?";

// ScanPosition reads these by index, from [series] at 1 to [y] at 13, so a column added or moved
// here must be matched there.
inline constexpr const char* kPositionColumns =
    "[ID],[series],[instrument_id],[auth_date],[expire_date],[longitude],[latitude],[auth_mark],[authorizer],"
    "[report_longitude],[report_latitude],[wellname],[x],[y]";
// The caller supplies the wildcards: MakeFilter turns AB into %AB%.
inline constexpr const char* kPositionSeriesLike = "[series] LIKE ?";
inline constexpr const char* kPositionInstrumentLike = "[instrument_id] LIKE ?";

}  // namespace vesk::instruments::auth_sql
