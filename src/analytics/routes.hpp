#pragma once
// The route families of the fleet analytics.
#include "http/router.hpp"
#include "shared/services.hpp"

namespace vesk::analytics {

/// getMsSetting, postMsSetting, getFrSetting, postFrSetting.
void RegisterSeriesMergeRoutes(core::http::Router& router, core::Services& s);
/// getMs, getMsCsv, getMsCsv_en.
void RegisterMtbfRoutes(core::http::Router& router, core::Services& s);
/// getfr, exportfr, exportfr_en.
void RegisterFaultRateRoutes(core::http::Router& router, core::Services& s);
/// getwtt, getwtt_en, getWellTypeCsv, getWellTypeCsv_en.
void RegisterTestTypeRoutes(core::http::Router& router, core::Services& s);
/// get_mt_analysis, get_mt_analysis_en.
void RegisterWorkingTimeRoutes(core::http::Router& router, core::Services& s);
/// getts, getts_details(_en), exportts(_en).
void RegisterTempIntervalRoutes(core::http::Router& router, core::Services& s);
/// getMh(_en), getMhCsv(_en).
void RegisterWorkingHoursRoutes(core::http::Router& router, core::Services& s);
/// getMhS, getMhSCsv(_en).
void RegisterConstructionLogRoutes(core::http::Router& router, core::Services& s);
/// getMss(_en), getMssCsv(_en), get_tool_WarningCsv, getSeriesWarningCsv(_en).
void RegisterMaintenanceStateRoutes(core::http::Router& router, core::Services& s);

}  // namespace vesk::analytics
