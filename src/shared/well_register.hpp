#pragma once
// The reader of the well register that several subsystems share.
#include <optional>
#include <string>
#include <vector>

#include "model/well_register.hpp"

namespace vesk::base {
class Log;
}  // namespace vesk::base

namespace vesk::db {
class Pool;
}  // namespace vesk::db

namespace vesk::shared {

/// What getWellData read: the wells in order, or the failure of the register statement.
struct WellDataResult {
    std::vector<model::wellData> wells;
    std::optional<std::string> error;  ///< the statement's error text; single bad rows are only logged
};

/// getWellData: every well of the register as wellData rows, newest registration first when
/// `if_desc`, else oldest first. No restricted account scope applies; callers filter for
/// themselves (by Cloud_account). Rows with a NULL in a column it needs are logged and left out.
WellDataResult GetWellData(db::Pool& main, base::Log& log, bool if_desc);

}  // namespace vesk::shared
