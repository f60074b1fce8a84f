#pragma once
// The routes of the read-only lists of the well register: the paged views, the online wells page,
// the well-name picker and the fleet summary.

namespace vesk::http {
class Router;
}

namespace vesk::wells {

struct Deps;

/// Every route of the register lists: the online wells page, the picker, the paged views and the
/// fleet summary.
void RegisterWellListRoutes(http::Router& router, const Deps& d);

/// The paged register views: getWellEx, getWellEx1, get_well_es, get_well_history, get_well_tool,
/// get_well_dev, get_well_cmp and their English twins.
void RegisterWellViewRoutes(http::Router& router, const Deps& d);
/// The online wells page: getWell, getWell_en.
void RegisterOnlineWellRoutes(http::Router& router, const Deps& d);
/// The well-name picker getWellNames, which also refreshes the well-name table.
void RegisterWellPickerRoutes(http::Router& router, const Deps& d);
/// The fleet summary: getWellAnalysisResult, getWellAnalysisResult_en.
void RegisterFleetSummaryRoutes(http::Router& router, const Deps& d);

}  // namespace vesk::wells
