#pragma once
// The route families of the fleet analytics.
#include "analytics/deps.hpp"
#include "http/router.hpp"

namespace vesk::analytics {

/// getMsSetting, postMsSetting, getFrSetting, postFrSetting.
void RegisterSeriesMergeRoutes(http::Router& router, const Deps& d);
/// getMs, getMsCsv, getMsCsv_en.
void RegisterMtbfRoutes(http::Router& router, const Deps& d);
/// getfr, exportfr, exportfr_en.
void RegisterFaultRateRoutes(http::Router& router, const Deps& d);
/// getwtt, getwtt_en, getWellTypeCsv, getWellTypeCsv_en.
void RegisterTestTypeRoutes(http::Router& router, const Deps& d);
/// get_mt_analysis, get_mt_analysis_en.
void RegisterWorkingTimeRoutes(http::Router& router, const Deps& d);
/// getts, getts_details(_en), exportts(_en).
void RegisterTempIntervalRoutes(http::Router& router, const Deps& d);
/// getMh(_en), getMhCsv(_en).
void RegisterWorkingHoursRoutes(http::Router& router, const Deps& d);
/// getMhS, getMhSCsv(_en).
void RegisterConstructionLogRoutes(http::Router& router, const Deps& d);
/// getMss(_en), getMssCsv(_en), get_tool_WarningCsv, getSeriesWarningCsv(_en).
void RegisterMaintenanceStateRoutes(http::Router& router, const Deps& d);

}  // namespace vesk::analytics
