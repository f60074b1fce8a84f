/*
 * Reads `userinfo` for two purposes: the account row behind a user name, and the stored passwords
 * whose hash parameters the password checks have to know. Database errors stop here: GetUserInfo
 * hands them back in `error`, ReadPasswordParameters only logs them. A caller of GetUserInfo must
 * look at `error` before the data, since a failed read can leave fields half filled.
 */
#include "users/user_info.hpp"

#include "base/log.hpp"
#include "db/db.hpp"
#include "shared/password_parameters.hpp"
#include "users/password.hpp"
#include "users/sql.hpp"

namespace vesk::users {

UserInfo GetUserInfo(db::Pool& main, base::Log& log, std::string_view username) {
    std::optional<db::Rows> rows;
    try {
        rows.emplace(main.Query(sql::kUserInfo, {std::string(username)}));
    } catch (const db::Error& e) {
        log.Info("getUserInfo Query Error", e.what());
        return UserInfo{{}, std::string(e.what())};
    }
    UserInfo out;
    auto& d = out.data;
    try {
        while (rows->Next()) {
            // Each row overwrites the one before and clears its error, so the last row decides: if
            // ID 3 fails and ID 8 reads well, the result has no error.
            out.error.reset();
            try {
                d.userid = rows->Int(0);
                d.username = rows->Text(1);
                d.password = rows->Text(2);
                d.userrole = rows->Text(3);
                d.user_department = rows->TextOrNull(4).value_or("");
                d.cnt = rows->IntOrNull(5).value_or(0);
                d.loginTime = rows->TextOrNull(6).value_or("");
            } catch (const db::Error& e) {
                log.Info("Query Error", e.what());
                out.error = e.what();
            }
        }
    } catch (const db::Error& e) {
        log.Info("Query Error", e.what());
        out.error = e.what();
    }
    return out;
}

void ReadPasswordParameters(shared::PasswordParameters& params, db::Pool& main, base::Log& log) {
    try {
        params.Refresh([&main] {
            std::vector<std::string> stored;
            auto rows = main.Query(sql::kStoredPasswords, {});
            while (rows.Next()) {
                // A NULL password is left out, as it has no hash to take parameters from.
                if (auto password = rows.TextOrNull(0)) stored.push_back(std::move(*password));
            }
            return OtherHashParameters(stored);
        });
    } catch (const db::Error& e) {
        log.Error("read userinfo password parameters err:", e.what());
    }
}

}  // namespace vesk::users
