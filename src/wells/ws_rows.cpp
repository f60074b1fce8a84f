/*
 * Turns decoded table rows into the records that a live subscription pushes, and measures and
 * prints batches of them. ToLiveRow builds one record from a scanned row, the lookup tables and
 * the caller's well name. BatchBytes gives the size that Subscription::Put holds against its byte
 * bound, and RowsLogText gives the text form of a batch. ScanNewestTime reads the time a poll can
 * start from.
 */
#include "wells/ws_rows.hpp"

#include <charconv>
#include <cstdlib>

#include "base/decimal.hpp"
#include "shared/display.hpp"
#include "wells/measurement.hpp"

namespace vesk::wells {
namespace {

/// A 32-bit value in its shortest form, with an exponent below 1e-4 and from 1e6 on.
std::string ShortFloat(float v) {
    char buf[64];
    auto sci = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string scientific(buf, sci.ptr);
    const auto e = scientific.find('e');
    if (e == std::string::npos) return scientific;  // inf, nan
    // atoi takes the sign and the leading zero: 1234.5 gives "1.2345e+03", so 3 and the fixed form
    // "1234.5", while 1000000 gives "1e+06" and stays as it is.
    const int exp = std::atoi(scientific.c_str() + e + 1);
    if (exp < -4 || exp >= 6) return scientific;
    auto fixed = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, fixed.ptr);
}

/// The storage of a text outside the string itself: none for a short text held in place.
std::size_t TextBytes(const std::string& s) {
    static const std::size_t in_place = std::string().capacity();
    // A capacity above that of an empty string means a separate buffer, and the added 1 is its
    // terminating null.
    return s.capacity() > in_place ? s.capacity() + 1 : 0;
}

}  // namespace

std::size_t BatchBytes(const LiveBatch& rows) {
    // Counts capacity, not size, since reserved but unused row slots take memory too.
    std::size_t bytes = sizeof(LiveBatch) + rows.capacity() * sizeof(LiveRow);
    for (const LiveRow& r : rows) {
        bytes += TextBytes(r.time) + TextBytes(r.paraname) + TextBytes(r.decodevalue) + TextBytes(r.wellname) +
                 TextBytes(r.wellnum) + TextBytes(r.unit);
    }
    return bytes;
}

LiveRow ToLiveRow(const DecodedRow& row, const std::string& wellname, const shared::LookupTables& tables,
                  base::Lang lang) {
    LiveRow r;
    r.time = shared::NormalizeTime(row.time);
    r.welldepth = static_cast<float>(row.welldepth);
    r.paraname = tables.ParaName(row.code, lang);
    r.decodevalue = base::RoundHalfAwayFixed(row.value, DecimalPlaces(row.code));
    r.precision = static_cast<float>(row.precision);
    r.wellname = wellname;
    r.wellnum = row.wellnum;
    r.ifWarning = row.if_warning;
    r.unit = tables.ParaUnit(row.code, lang);
    return r;
}

std::string ScanNewestTime(const db::Rows& rows) {
    // Called for its exceptions alone: a NULL or unconvertible column throws here, before the time
    // is read.
    ScanDecodedRow(rows, Scan::kExportEn64);
    return rows.DateTime(2);
}

std::string RowsLogText(const LiveBatch& rows) {
    std::string out = "[";
    for (const LiveRow& r : rows) {
        if (out.size() > 1) out += ' ';
        out += "{" + r.time + " " + ShortFloat(r.welldepth) + " " + r.paraname + " " + r.decodevalue + " " +
               ShortFloat(r.precision) + " " + r.wellname + " " + r.wellnum + " " + std::to_string(r.ifWarning) + " " +
               r.unit + "}";
    }
    return out + "]";
}

}  // namespace vesk::wells
