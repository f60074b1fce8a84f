/*
 * Reads decoded measurements from database rows and turns them into the texts that the history
 * page and the CSV export show. ScanDecodedRow takes columns by position, so it has to stay in
 * step with the column lists of the statements. FormatValue applies the language and units held in
 * a RowStyle, and FormatRow builds on it for the page. MakeDecodeWindow makes the table and time
 * condition that both put into their statements.
 */
#include "wells/measurement.hpp"

#include <limits>

#include "base/decimal.hpp"
#include "db/dialect.hpp"
#include "shared/display.hpp"
#include "wells/sql.hpp"

namespace vesk::wells {
namespace {

std::int32_t Int32(const db::Rows& rows, int col) {
    const std::int64_t v = rows.Int(col);
    // Throws instead of cutting off high bits; the message counts columns from 1, so col 3 is
    // reported as column 4.
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
        throw db::Error("converting column " + std::to_string(col + 1) + ": value " + std::to_string(v) +
                        " out of range for int32");
    }
    return static_cast<std::int32_t>(v);
}

/// A converted value: the nearest two-decimal text of its binary value, "-0.00" shown as "0.00".
std::string Converted(double v) {
    std::string text = base::FixedNearestEven(v, 2);
    // A value of -0.001 rounds to "-0.00"; dropping the first character leaves "0.00".
    if (text == "-0.00") text.erase(0, 1);
    return text;
}

}  // namespace

DecodedRow ScanDecodedRow(const db::Rows& rows, Scan scan) {
    DecodedRow r;
    r.wellnum = rows.Text(0);
    r.welldepth = scan == Scan::kPage32 ? rows.Real32(1) : rows.Real(1);
    r.time = rows.DateTime(2);
    r.code = Int32(rows, 3);
    r.value = rows.Real(4);
    r.precision = scan == Scan::kPage32 ? rows.Real32(5) : rows.Real(5);
    // The English export's statement selects no flag column, so there is no column 6 to read and
    // if_warning keeps its initial value.
    if (scan != Scan::kExportEn64) r.if_warning = Int32(rows, 6);
    return r;
}

RowStyle MakeRowStyle(const shared::LookupTables& tables, const shared::PageSettings& settings, std::string_view opuser,
                      base::Lang lang) {
    return RowStyle{&tables, lang, settings.Get(opuser)};
}

int DecimalPlaces(std::int32_t code) { return code == 5 || code == 6 || (code >= 39 && code <= 44) ? 4 : 2; }

FormattedValue FormatValue(std::int32_t code, double raw, const RowStyle& style) {
    FormattedValue f;
    f.value = base::RoundHalfAwayFixed(raw, DecimalPlaces(code));
    const std::string* name = style.tables->FindParaName(code, style.lang);
    f.name = name ? *name : std::to_string(code);
    const std::string* unit = style.tables->FindParaUnit(code, style.lang);
    if (!unit) return f;
    f.unit = *unit;
    // Conversion starts from the rounded value, so the result agrees with the unconverted text: at
    // two decimals 1.006 ℃ counts as 1.01 and gives 33.82 ℉, where the raw value would give 33.81.
    const double rounded = base::RoundHalfAway(raw, DecimalPlaces(code));
    if (f.unit == "MPa" && style.ps.r1 == "2") {
        f.value = Converted(shared::MpaToPsi(rounded));
        f.unit = "psi";
    } else if (f.unit == "℃" && style.ps.r2 == "2") {
        f.value = Converted(shared::CelsiusToFahrenheit(rounded));
        f.unit = "℉";
    }
    return f;
}

model::GetHisWellRespdata FormatRow(const DecodedRow& row, const std::string& wellname, const RowStyle& style) {
    model::GetHisWellRespdata d;
    FormattedValue f = FormatValue(row.code, row.value, style);
    d.time = shared::DoTimeByPs(*style.tables, shared::NormalizeTime(row.time), style.ps);
    d.welldepth = static_cast<float>(row.welldepth);
    d.paraname = std::move(f.name);
    d.decodevalue = std::move(f.value);
    d.precision = static_cast<float>(row.precision);
    d.wellname = wellname;
    d.wellnum = row.wellnum;
    d.ifWarning = row.if_warning;
    d.unit = std::move(f.unit);
    return d;
}

std::int32_t TimeWarn(std::string_view normalised_time, base::SysTime now) {
    const base::SysTime when = shared::Convert2Time(normalised_time);
    if (when == shared::kZeroTime) return 0;
    // The time must be more than an hour ahead: 3600 s gives 0, 3601 s gives 1.
    return when > now + std::chrono::seconds(3600) ? 1 : 0;
}

DecodeWindow MakeDecodeWindow(const db::Dialect& dialect, std::string_view begin_time, std::string_view end_time) {
    DecodeWindow w{std::string(sql::kDecodeTable), {}};
    // The first condition present takes WHERE and a second one AND, so an end time alone still
    // gives a valid clause. Parameters are added in the order of their conditions.
    const char* joint = " WHERE ";
    if (!begin_time.empty()) {
        w.from.append(joint).append(sql::kAfter);
        w.params.emplace_back(dialect.DateTimeParam(begin_time));
        joint = " AND ";
    }
    if (!end_time.empty()) {
        w.from.append(joint).append(sql::kBefore);
        w.params.emplace_back(dialect.DateTimeParam(end_time));
    }
    return w;
}

// Characters 11 to 18 hold the time in a "YYYY-MM-DD hh:mm:ss" text, so at least 19 are needed; a
// bare date gives midnight.
std::string TimeOfDay(std::string_view t) { return t.size() > 18 ? std::string(t.substr(11, 8)) : "00:00:00"; }

}  // namespace vesk::wells
