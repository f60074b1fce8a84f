#include "batteries/writer_rule.hpp"

#include "shared/sessions.hpp"
#include "users/user_info.hpp"

namespace vesk::batteries {

std::int32_t WriterRule(db::Pool& main, base::Log& log, const shared::UserLevels& levels, std::string_view opuser) {
    // The error is not looked at: whatever record came back decides.
    const auto info = users::GetUserInfo(main, log, opuser);
    if (levels.Level(info.data.userrole) != 0 && info.data.user_department != kMaintenanceDepartment) return 1;
    return 0;
}

}  // namespace vesk::batteries
