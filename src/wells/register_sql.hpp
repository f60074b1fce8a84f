#pragma once
// Statements of the well register lists. Values from requests are bound parameters; only
// column names, fixed conditions and server-computed row limits stand in the text.
namespace vesk::wells::sql {

/// Fleet summary: offline wells.
inline constexpr const char* kCountOffline = "select count([ID]) from [WellInformation] where [stats]=0";
/// Fleet summary: names of the online wells, in the order they were registered.
inline constexpr const char* kOnlineNames =
    "select [WELLNameSource] from [WellInformation] where [stats]=1 order by [ID]";
/// Fleet summary: test-type masks of one well.
inline constexpr const char* kWellTypes = "select [well_type] from [well_type_t] where [well_name]=?";
/// Fleet summary: the distinct battery codes that served one well (runs that users removed left
/// out), by code.
inline constexpr const char* kWellBatteries =
    "select distinct [b_code] from [analysis_battery_well] where wellname=? and COALESCE([op_flag],0)<>2 "
    "order by [b_code]";
/// Fleet summary: hours of use of one battery, each total row of it in ID order.
inline constexpr const char* kBatteryUse =
    "select [use_t] from [analysis_battery] where [battery_code]=? order by [ID]";

/// Online wells page: the engineering-service records of one well.
inline constexpr const char* kServiceRecords =
    "select [data] from [analysis_result_engineerin_service] where [wellname]=?";
/// Online wells page: the decoded rows of a well's own database.
inline constexpr const char* kDecodedCount = "select count([ID]) from [DECODETABLE]";

}  // namespace vesk::wells::sql
