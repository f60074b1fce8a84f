#pragma once
// Statements of the construction record and the daily measurement reads.

namespace vesk::reports::sql {

/// Every stored construction record document of one well, in the database's order.
inline constexpr const char* kCmrDocuments = "select data from analysis_es where wellname = ?";

/// The database name of a well from the register.
inline constexpr const char* kWellDbName = "select WELLName from WellInformation where WELLNameSource = ?";

/// Depth and temperature readings: time, measured depth, true vertical depth, inclination,
/// circulating temperature.
inline constexpr const char* kDailyDepth =
    "select distinct [6752],[6775],[6776],[6778],[6779] from [ENGINEERSERVICES] order by [6752]";
/// Drilling parameter readings: time, vibration, weight on bit, rotary speed, horizontal length.
inline constexpr const char* kDailyDrilling =
    "select distinct [6752],[6777],[6780],[6781],[6782] from [ENGINEERSERVICES] order by [6752]";
/// Mud readings: density, viscosity, flow rate, sand content, then the time.
inline constexpr const char* kDailyMud =
    "select distinct [5209],[5210],[5211],[5212],[5219] from [EQUIPMENTRECORDS] where [5219] is not null "
    "order by [5219]";

}  // namespace vesk::reports::sql
