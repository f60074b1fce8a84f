#pragma once
// Statements of the field service records. Every request value is a bound parameter.
#include <string>

#include "core/db/dialect.hpp"

namespace vesk::fieldservice::sql {

/// The database name of a well, from the register of the configured main database.
inline constexpr const char* kWellDbName = "select WELLName from WellInformation where WELLNameSource = ?";

/// The uploading site and the upload account of a well, NULL read as an empty text.
inline std::string BaseInfo(const core::db::Dialect& d) {
    return "select " + d.Coalesce("IPADDR", "''") + ", " + d.Coalesce("ClOUDACCOUNT", "''") +
           " from WellInformation where WELLNameSource = ?";
}

/// The crew's state periods: one row per crew member, work state and run number with its first
/// and last record time, the latest period first.
inline constexpr const char* kStatePeriods =
    "select [5202], [5203], [5205], min([5219]), max([5219]) from [EQUIPMENTRECORDS] "
    "group by [5202], [5203], [5205] order by max([5219]) desc";

/// The pump events, newest first, each distinct time and state once.
inline constexpr const char* kPumpEvents = "select distinct [6823], [6824] from [PUMPSTATUS] order by [6823] desc";

}  // namespace vesk::fieldservice::sql
