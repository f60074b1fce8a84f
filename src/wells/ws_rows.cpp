#include "wells/ws_rows.hpp"

#include <charconv>
#include <cstdlib>
#include <limits>

#include "core/decimal.hpp"
#include "core/display.hpp"

namespace vesk::wells {
namespace {

std::int32_t Int32(const core::db::Rows& rows, int col) {
    const std::int64_t v = rows.Int(col);
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
        throw core::db::Error("converting column " + std::to_string(col + 1) + ": value " + std::to_string(v) +
                              " out of range for int32");
    }
    return static_cast<std::int32_t>(v);
}

int DecimalPlaces(std::int32_t code) { return code == 5 || code == 6 || (code >= 39 && code <= 44) ? 4 : 2; }

/// A 32-bit value in its shortest form, with an exponent below 1e-4 and from 1e6 on.
std::string ShortFloat(float v) {
    char buf[64];
    auto sci = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    const std::string scientific(buf, sci.ptr);
    const auto e = scientific.find('e');
    if (e == std::string::npos) return scientific;  // inf, nan
    const int exp = std::atoi(scientific.c_str() + e + 1);
    if (exp < -4 || exp >= 6) return scientific;
    auto fixed = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, fixed.ptr);
}

}  // namespace

LiveRow ScanLiveRow(const core::db::Rows& rows, const std::string& wellname, const core::LookupTables& tables,
                    core::Lang lang) {
    LiveRow r;
    r.wellnum = rows.Text(0);
    r.welldepth = rows.Real32(1);
    const std::string time = rows.DateTime(2);
    const std::int32_t code = Int32(rows, 3);
    const double value = rows.Real(4);
    r.precision = rows.Real32(5);
    r.ifWarning = Int32(rows, 6);
    r.time = core::NormalizeTime(time);
    r.decodevalue = core::RoundHalfAwayFixed(value, DecimalPlaces(code));
    r.paraname = tables.ParaName(code, lang);
    r.unit = tables.ParaUnit(code, lang);
    r.wellname = wellname;
    return r;
}

std::string ScanNewestTime(const core::db::Rows& rows) {
    rows.Text(0);
    rows.Real32(1);
    const std::string time = rows.DateTime(2);
    Int32(rows, 3);
    rows.Real(4);
    rows.Real32(5);
    return core::NormalizeTime(time);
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
