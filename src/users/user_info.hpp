#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "model/users.hpp"

namespace vesk::base {
class Log;
}  // namespace vesk::base

namespace vesk::shared {
class PasswordParameters;
}  // namespace vesk::shared

namespace vesk::db {
class Pool;
}  // namespace vesk::db

namespace vesk::users {

/// What getUserInfo gives: the account row and the error of the query or of the last row's read.
struct UserInfo {
    model::GetUsersRespdata data;  ///< userid 0 and empty texts when the user is unknown
    std::optional<std::string> error;
};

/// getUserInfo: the `userinfo` row of a user name (the last one the database gives). A NULL
/// department, count or login time reads as empty text or 0; a NULL elsewhere fails that row.
UserInfo GetUserInfo(db::Pool& main, base::Log& log, std::string_view username);

/// Reads the parameter sets of the stored password hashes other than new hashes' ones into
/// `params`: at start-up, and after a stored password was rewritten or changed or an account
/// removed. A failed read is logged and keeps the sets read before.
void ReadPasswordParameters(shared::PasswordParameters& params, db::Pool& main, base::Log& log);

}  // namespace vesk::users
