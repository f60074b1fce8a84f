#pragma once
// Route registration of the well monitoring subsystem, one function per route family.

namespace vesk::http {
class Router;
}

namespace vesk::wells {

struct Deps;

/// getWellHistory, getWellHistory_en: one page of a well's decoded measurements.
void RegisterHistoryRoutes(http::Router& router, const Deps& d);
/// exportWellHistory, exportWellHistory_en: every decoded measurement of a window as a CSV file.
void RegisterHistoryExportRoutes(http::Router& router, const Deps& d);
/// getWellRealData, getWellRealData_en: the newest rows with the newest inclination and azimuth.
void RegisterRealDataRoutes(http::Router& router, const Deps& d);

}  // namespace vesk::wells
