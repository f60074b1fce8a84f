#pragma once
// The operation codes (oper_type) of the single-record writers: postAuth, postLcm, postLcm_ex
// and postLcmDevice.
#include <cstdint>

namespace vesk::instruments {

inline constexpr std::int32_t kAdd = 1;     ///< a new record
inline constexpr std::int32_t kUpdate = 2;  ///< a change of the record named by id
inline constexpr std::int32_t kDelete = 3;  ///< the removal of the record named by id

}  // namespace vesk::instruments
