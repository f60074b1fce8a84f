#pragma once
// Statements of the accounts, history, notification and login-statistics routes. Values are
// bound parameters; only fixed text stands in the statements. Each list's reader stands beside
// its columns.
#include <string>

#include "db/db.hpp"
#include "model/accounts.hpp"
#include "model/users.hpp"

namespace vesk::users::accounts_sql {

inline constexpr const char* kUserIdsByName = "SELECT [ID] FROM [userinfo] WHERE [username]=?";
inline constexpr const char* kOtherUserIdsByName = "SELECT [ID] FROM [userinfo] WHERE [username]=? AND [ID]<>?";
inline constexpr const char* kInsertUser =
    "INSERT INTO [userinfo]([username],[password],[role],[department]) VALUES(?,?,?,?)";
inline constexpr const char* kUpdateUser =
    "UPDATE [userinfo] SET [username]=?,[password]=?,[role]=?,[department]=? WHERE [ID]=?";
inline constexpr const char* kUpdateUserKeepPassword =
    "UPDATE [userinfo] SET [username]=?,[role]=?,[department]=? WHERE [ID]=?";
inline constexpr const char* kUserNameById = "SELECT [username] FROM [userinfo] WHERE [ID]=?";
inline constexpr const char* kDeleteUser = "DELETE FROM [userinfo] WHERE [ID]=?";
inline constexpr const char* kInsertHistory =
    "INSERT INTO [user_op_history]([username],[time],[op_type],[op_text]) VALUES(?,?,?,?)";

/// The account list's columns, in the order the rows are read.
inline constexpr const char* kUserColumns = "[ID],[username],[password],[role],[department],[cnt],[login_time]";
/// An account of the list. A NULL department, count or login time reads as empty text or 0; a
/// NULL elsewhere, the password included (never answered), fails the row.
inline model::GetUsersRespdata UserFromRow(const db::Rows& rows) {
    model::GetUsersRespdata d;
    d.userid = rows.Int(0);
    d.username = rows.Text(1);
    rows.Text(2);
    d.userrole = rows.Text(3);
    d.user_department = rows.TextOrNull(4).value_or("");
    d.cnt = rows.IntOrNull(5).value_or(0);
    d.loginTime = rows.TextOrNull(6).value_or("");
    return d;
}

/// The history list's columns.
inline constexpr const char* kHistoryColumns = "[username],[time],[op_text]";
inline model::getUserOpHistoryRespData HistoryFromRow(const db::Rows& rows) {
    model::getUserOpHistoryRespData d;
    d.username = rows.Text(0);
    d.time = rows.Text(1);
    d.op_text = rows.Text(2);
    return d;
}

/// The names of the login rows; the filters below are appended as needed.
inline constexpr const char* kLoginNames = "SELECT [username] FROM [user_op_history] WHERE [op_type]=1";
inline constexpr const char* kNameLike = "[username] LIKE ?";
inline constexpr const char* kTimeWindow = "[time]>? AND [time]<?";
/// Names descending; rows of names that the database finds equal follow their ID.
inline constexpr const char* kByNameDesc = " ORDER BY [username] DESC, [ID] DESC";

inline constexpr const char* kNotify = "SELECT [warning] FROM [warning]";
inline constexpr const char* kNotifyEn = "SELECT [warning] FROM [warning_en]";
inline constexpr const char* kNotifyFilter = " WHERE [username] LIKE ? OR [uppername] LIKE ?";

}  // namespace vesk::users::accounts_sql
