#pragma once
// The rows that the live push sends: a DECODETABLE row scanned and shaped for the subscription's
// language, with the stored time normalised and the value in its stored unit.
#include <cstddef>
#include <string>
#include <vector>

#include "db/db.hpp"
#include "model/wells.hpp"
#include "shared/lookup_tables.hpp"
#include "wells/measurement.hpp"

namespace vesk::wells {

/// One decoded measurement as pushed to a subscriber: the time normalised (year-month-day), the
/// unit never converted.
using LiveRow = model::GetHisWellRespdata;

/// One poll's rows, oldest first.
using LiveBatch = std::vector<LiveRow>;

/// The memory a batch holds: the list with its room for rows, and the storage of every text
/// too long to live inside its row.
std::size_t BatchBytes(const LiveBatch& rows);

/// A DECODETABLE row read by PageRowFromRow, shaped: rounded value, name and unit of `lang` (a
/// code without a name is named by its number, without a unit has none), time through the
/// normalisation alone.
LiveRow ToLiveRow(const DecodedRow& row, const std::string& wellname, const shared::LookupTables& tables,
                  base::Lang lang);

/// The time of the current row's [4304] column (third column) as read, milliseconds kept, after
/// scanning the first six columns as a decoded row; throws db::Error when a column is NULL
/// or does not convert.
std::string ScanNewestTime(const db::Rows& rows);

/// The rows as a log shows them: "[{v1 v2 ...} {...}]", field values in declaration order
/// separated by blanks; "[]" for none.
std::string RowsLogText(const LiveBatch& rows);

}  // namespace vesk::wells
