#pragma once
// Statements of the construction record and the daily measurement reads.

namespace vesk::construction::sql {

/// Every stored construction record document of one well, in the order they were stored (later
/// documents overwrite what they carry).
inline constexpr const char* kCmrDocuments = "select data from analysis_es where wellname = ? order by ID";

/// The database name of a well from the register, the last registration last.
inline constexpr const char* kWellDbName = "select WELLName from WellInformation where WELLNameSource = ? order by ID";

// The daily readings, oldest first. Readings of equal time follow their values, so that the change
// filters, which compare each reading with the last one kept, see one order on every engine.

/// Depth and temperature readings: time, measured depth, true vertical depth, inclination,
/// circulating temperature.
inline constexpr const char* kDailyDepth =
    "select distinct [6752],[6775],[6776],[6778],[6779] from [ENGINEERSERVICES] "
    "order by [6752],[6775],[6776],[6778],[6779]";
/// Drilling parameter readings: time, vibration, weight on bit, rotary speed, horizontal length.
inline constexpr const char* kDailyDrilling =
    "select distinct [6752],[6777],[6780],[6781],[6782] from [ENGINEERSERVICES] "
    "order by [6752],[6777],[6780],[6781],[6782]";
/// Mud readings: density, viscosity, flow rate, sand content, then the time.
inline constexpr const char* kDailyMud =
    "select distinct [5209],[5210],[5211],[5212],[5219] from [EQUIPMENTRECORDS] where [5219] is not null "
    "order by [5219],[5209],[5210],[5211],[5212]";

}  // namespace vesk::construction::sql
