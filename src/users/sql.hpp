#pragma once
// Statements of the users area. Values are bound parameters.

namespace vesk::users::sql {

/// Every account of a name, the last one (the highest ID) read last: it is the one that counts.
inline constexpr const char* kUserInfo =
    "SELECT [ID],[username],[password],[role],[department],[cnt],[login_time] FROM [userinfo] WHERE [username]=? "
    "ORDER BY [ID]";
inline constexpr const char* kCountLogin =
    "UPDATE [userinfo] SET [cnt]=COALESCE([cnt],0)+1,[login_time]=? WHERE [username]=?";
inline constexpr const char* kStoredPasswords = "SELECT [password] FROM [userinfo]";
inline constexpr const char* kRehashPassword = "UPDATE [userinfo] SET [password]=? WHERE [ID]=? AND [password]=?";
inline constexpr const char* kInsertHistory =
    "INSERT INTO [user_op_history]([username],[time],[op_type],[op_text]) VALUES(?,?,?,?)";

}  // namespace vesk::users::sql
