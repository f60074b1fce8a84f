#include "batteries/writer_rule.hpp"

#include "shared/services.hpp"
#include "shared/sessions.hpp"
#include "users/user_info.hpp"

namespace vesk::batteries {

std::int32_t WriterRule(core::Services& s, std::string_view opuser, std::string_view opuser_uuid) {
    if (!core::CheckUserTokenOnline(s, opuser, opuser_uuid)) return -1;
    // The error is not looked at: whatever record came back decides.
    const auto info = users::GetUserInfo(s, opuser);
    if (s.user_levels.Level(info.data.userrole) != 0 && info.data.user_department != kMaintenanceDepartment) return 1;
    return 0;
}

}  // namespace vesk::batteries
