#pragma once
// The read-only lists of the well register: the paged views, the online wells page, the
// well-name picker with the register reader, and the fleet summary.
#include <optional>
#include <string>
#include <vector>

#include "model/well_register.hpp"

namespace vesk::core {
class Log;
namespace db {
class Pool;
}
namespace http {
class Router;
}
}  // namespace vesk::core

namespace vesk::wells {

struct Deps;

/// What getWellData read: the wells in order, or the failure of the register statement.
struct WellDataResult {
    std::vector<model::wellData> wells;
    std::optional<std::string> error;  ///< the statement's error text; single bad rows are only logged
};

/// getWellData: every well of the register as wellData rows, newest registration first when
/// `if_desc`, else oldest first. No restricted account scope applies; callers filter for
/// themselves (by Cloud_account). Rows with a NULL in a column it needs are logged and left out.
WellDataResult GetWellData(core::db::Pool& main, core::Log& log, bool if_desc);

/// Every route of the register lists: the online wells page, the picker, the paged views and the
/// fleet summary.
void RegisterRegisterRoutes(core::http::Router& router, const Deps& d);

/// The paged register views: getWellEx, getWellEx1, get_well_es, get_well_history, get_well_tool,
/// get_well_dev, get_well_cmp and their English twins.
void RegisterRegisterViewRoutes(core::http::Router& router, const Deps& d);
/// The online wells page: getWell, getWell_en.
void RegisterOnlineWellRoutes(core::http::Router& router, const Deps& d);
/// The well-name picker getWellNames, which also refreshes the well-name table.
void RegisterWellPickerRoutes(core::http::Router& router, const Deps& d);
/// The fleet summary: getWellAnalysisResult, getWellAnalysisResult_en.
void RegisterFleetSummaryRoutes(core::http::Router& router, const Deps& d);

}  // namespace vesk::wells
