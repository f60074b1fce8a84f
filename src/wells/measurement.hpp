#pragma once
// A well's decoded measurements (DECODETABLE): how a row is read, rounded, named, converted
// and dated. Shared by the history page, its export, the newest values and the live push.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/clock.hpp"
#include "db/db.hpp"
#include "db/dialect.hpp"
#include "model/settings.hpp"
#include "model/wells.hpp"
#include "shared/lookup_tables.hpp"

namespace vesk::shared {
class PageSettings;
}  // namespace vesk::shared

namespace vesk::wells {

/// One DECODETABLE row as read. Depth and precision are read at 32-bit precision by the page
/// routes and at 64-bit precision by the export; both fit a double exactly.
struct DecodedRow {
    std::string wellnum;          ///< [4301], the text form of whatever the column holds
    double welldepth = 0;         ///< [4303]
    std::string time;             ///< [4304] as the database client gives it
    std::int32_t code = 0;        ///< [4305], the parameter code
    double value = 0;             ///< [4306], the raw decoded value
    double precision = 0;         ///< [4307]
    std::int32_t if_warning = 0;  ///< [4311]; 1 marks a bit error
};

/// How a row of one column layout is read.
enum class Scan {
    kPage32,      ///< seven columns, depth and precision as 32-bit floats
    kExport64,    ///< seven columns, depth and precision as 64-bit floats
    kExportEn64,  ///< six columns (no bit-error flag), 64-bit floats
};

/// Reads the current row; throws db::Error when a column is NULL or not of its type.
DecodedRow ScanDecodedRow(const db::Rows& rows, Scan scan);
/// The reader of the page routes' rows (Scan::kPage32), for db::ReadRows.
inline DecodedRow PageRowFromRow(const db::Rows& rows) { return ScanDecodedRow(rows, Scan::kPage32); }

/// What shapes a row for the acting user: the parameter tables of the route's face and the
/// user's display settings (units, date order, month names).
struct RowStyle {
    const shared::LookupTables* tables = nullptr;
    base::Lang lang = base::Lang::kZh;
    model::page_setting_req ps;
};

/// The style of a route's rows for the acting user (get_ps_info: a copy of the kept settings).
RowStyle MakeRowStyle(const shared::LookupTables& tables, const shared::PageSettings& settings, std::string_view opuser,
                      base::Lang lang);

/// Decimal places of a code's decoded value: 4 for the gravity, field-strength and raw
/// sensor codes (5, 6, 39 to 44), 2 for every other code.
int DecimalPlaces(std::int32_t code);

/// Value, name and unit of one parameter after rounding and the user's unit conversion.
struct FormattedValue {
    std::string value;
    std::string name;
    std::string unit;
};
FormattedValue FormatValue(std::int32_t code, double raw, const RowStyle& style);

/// The measurement row formatting: the answer row of a scanned DECODETABLE row.
model::GetHisWellRespdata FormatRow(const DecodedRow& row, const std::string& wellname, const RowStyle& style);

/// 1 when the normalised time, read as a local "YYYY-MM-DD hh:mm:ss", lies more than an hour
/// after `now`; 0 otherwise and when it does not read in that form.
std::int32_t TimeWarn(std::string_view normalised_time, base::SysTime now);

/// DECODETABLE within a time window: the table with its filter and the bound values.
struct DecodeWindow {
    std::string from;  ///< "DECODETABLE" or "DECODETABLE WHERE ..."
    db::Params params;
};
/// Both bounds exclusive, each only when given; bounds are canonical date-times in the form of
/// `dialect`'s backend. Throws db::Error when a bound is not a date-time, as the database
/// refuses to compare it.
DecodeWindow MakeDecodeWindow(const db::Dialect& dialect, std::string_view begin_time, std::string_view end_time);

/// The time of day of a stored time (its characters 12 to 19), or "00:00:00" when the text
/// has fewer than 19 characters.
std::string TimeOfDay(std::string_view t);

}  // namespace vesk::wells
