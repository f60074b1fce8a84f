#pragma once
// Statements of the field service records. Every request value is a bound parameter.
#include <string>

#include "db/dialect.hpp"

namespace vesk::fieldservice::sql {

/// The database name of a well, from the register of the configured main database; the last row
/// read gives it, so the rows come in ID order.
inline constexpr const char* kWellDbName = "select WELLName from WellInformation where WELLNameSource = ? order by ID";

/// The uploading site and the upload account of a well, NULL read as an empty text; the last row
/// read gives them, so the rows come in ID order.
inline std::string BaseInfo(const db::Dialect& d) {
    return "select " + d.Coalesce("IPADDR", "''") + ", " + d.Coalesce("ClOUDACCOUNT", "''") +
           " from WellInformation where WELLNameSource = ? order by ID";
}

/// The crew's state periods: one row per crew member, work state and run number with its first
/// and last record time, the latest period first (periods of equal end by their three columns).
inline constexpr const char* kStatePeriods =
    "select [5202], [5203], [5205], min([5219]), max([5219]) from [EQUIPMENTRECORDS] "
    "group by [5202], [5203], [5205] order by max([5219]) desc, [5202] desc, [5203] desc, [5205] desc";

/// The pump events, newest first, each distinct time and state once (events of one time by state).
inline constexpr const char* kPumpEvents =
    "select distinct [6823], [6824] from [PUMPSTATUS] order by [6823] desc, [6824] desc";

// Engineering-service records: the stored documents of a well and of the engineering-service
// wells, and the coordinates last reported in a well's own database.

/// The documents of one well in the order they were stored: later ones replace what they carry.
inline constexpr const char* kEsDocuments =
    "select data from analysis_result_engineerin_service where wellname = ? order by ID";

/// The newest base row that carries [1006]: the reported longitude [1008] and latitude [1009].
inline std::string LastBaseCoordinates(const db::Dialect& d) {
    return d.Select(1, "[1006], [1007], [1008], [1009]",
                    "from [WELLBASETABLE] where [1006] is not null order by ID desc");
}

/// The newest engineering-service row that carries [6756]: the reported coordinates [6756], [6757].
inline std::string LastServiceCoordinates(const db::Dialect& d) {
    return d.Select(1, "[6756], [6757]", "from [ENGINEERSERVICES] where [6756] is not null order by ID desc");
}

/// The names of the engineering-service wells; kEsWellsBetween bounds their registration time.
inline constexpr const char* kEsWells = "select WELLNameSource from WellInformation where es_flag = 1";
inline constexpr const char* kEsWellsBetween = " and CreateTableTime > ? and CreateTableTime < ?";

/// The stored records for the workbook, filtered by the kEsRecord* conditions that apply, newest first.
inline constexpr const char* kEsRecords =
    "select create_time, data from analysis_result_engineerin_service where 1 = 1";
inline constexpr const char* kEsRecordWellLike = " and wellname like ?";
inline constexpr const char* kEsRecordBetween = " and create_time > ? and create_time < ?";
inline constexpr const char* kEsRecordAccount = " and ClOUDACCOUNT = ?";
inline constexpr const char* kEsRecordOrder = " order by create_time desc, ID desc";

/// Attendance records: the columns of a listed record and of an exported one (no operation type),
/// the arrival time that orders both.
inline constexpr const char* kAttendanceColumns = "[6841],[6844],[6845],[6846],[6847],[6848],[6849],[6850]";
inline constexpr const char* kAttendanceExportColumns = "[6841],[6844],[6845],[6846],[6847],[6848],[6849]";
inline constexpr const char* kAttendanceOrder = "[6846]";
/// The other columns of a listed and of an exported record, in that order: records of equal arrival
/// follow them, so that the pages and the file split one total order.
inline constexpr const char* kAttendanceTieBreak = "[6841],[6844],[6845],[6847],[6848],[6849],[6850]";
inline constexpr const char* kAttendanceExportTieBreak = "[6841],[6844],[6845],[6847],[6848],[6849]";
/// The filter conditions, each taking its pattern as a bound parameter.
inline constexpr const char* kAttendanceWellLike = "[6841] LIKE ?";
inline constexpr const char* kAttendanceUserLike = "[6845] LIKE ?";
inline constexpr const char* kAttendanceEngineering = "[6844] = 1";

/// The files registered for a well (its name matched exactly), in the order they were registered.
inline constexpr const char* kWellFiles = "select distinct ID, [6834] from UPLOADFILES where [6831] = ? order by ID";
/// The stored path of one registered file.
inline constexpr const char* kUploadedFilePath = "select [6835] from UPLOADFILES where ID = ?";

}  // namespace vesk::fieldservice::sql
