#pragma once
// Who may change the battery records: the system administrator and the maintenance department.
#include <cstdint>
#include <string_view>

namespace vesk::core {
struct Services;
}

namespace vesk::batteries {

/// The only department, besides level 0, whose members may write battery records.
inline constexpr std::string_view kMaintenanceDepartment = "维保部";

/// The writer rule of the battery write routes, as the `r` of their refusal: -1 when `opuser`
/// has no live session with the token `opuser_uuid`; 1 when the user's role level (from its
/// userinfo row, read afresh) is not 0 and its department is not exactly "维保部" (a user
/// without a row has level -1 and no department); 0 when the write may go ahead.
std::int32_t WriterRule(core::Services& s, std::string_view opuser, std::string_view opuser_uuid);

}  // namespace vesk::batteries
