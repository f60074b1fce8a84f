#include "wells/measurement.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "core/db/db.hpp"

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

bool AllZeroDigits(std::string_view text) {
    for (char c : text) {
        if (c >= '1' && c <= '9') return false;
    }
    return true;
}

/// "-0.00" and the like lose their sign.
std::string DropNegativeZero(std::string text) {
    if (!text.empty() && text[0] == '-' && AllZeroDigits(text)) text.erase(0, 1);
    return text;
}

}  // namespace

DecodedRow ScanDecodedRow(const core::db::Rows& rows, Scan scan) {
    DecodedRow r;
    r.wellnum = rows.Text(0);
    r.welldepth = scan == Scan::kPage32 ? rows.Real32(1) : rows.Real(1);
    r.time = rows.DateTime(2);
    r.code = Int32(rows, 3);
    r.value = rows.Real(4);
    r.precision = scan == Scan::kPage32 ? rows.Real32(5) : rows.Real(5);
    if (scan != Scan::kExportEn64) r.if_warning = Int32(rows, 6);
    return r;
}

int DecimalPlaces(std::int32_t code) { return code == 5 || code == 6 || (code >= 39 && code <= 44) ? 4 : 2; }

std::string RoundDecodedValue(double v, int places) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "+Inf" : "-Inf";
    // The shortest digits that read back as v, and where the decimal point stands among them.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
    const std::string_view sci(buf, static_cast<size_t>(res.ptr - buf));
    const size_t e_pos = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e_pos)) {
        if (c != '.') digits.push_back(c);
    }
    const int point = std::atoi(std::string(sci.substr(e_pos + 1)).c_str()) + 1;  // digits before the point

    // |v| x 10^places cut to an integer, as a digit string, and the first digit cut off.
    const int keep = point + places;
    std::string scaled;
    for (int i = 0; i < keep; ++i) {
        scaled.push_back(i < static_cast<int>(digits.size()) ? digits[static_cast<size_t>(i)] : '0');
    }
    const bool round_up = keep >= 0 && keep < static_cast<int>(digits.size()) && digits[static_cast<size_t>(keep)] >= '5';
    if (scaled.empty()) scaled = "0";
    if (round_up) {
        size_t i = scaled.size();
        while (i > 0 && scaled[i - 1] == '9') scaled[--i] = '0';
        if (i == 0) {
            scaled.insert(scaled.begin(), '1');
        } else {
            ++scaled[i - 1];
        }
    }
    if (scaled.size() < static_cast<size_t>(places) + 1) scaled.insert(0, static_cast<size_t>(places) + 1 - scaled.size(), '0');
    std::string out = v < 0 ? "-" : "";
    out.append(scaled, 0, scaled.size() - static_cast<size_t>(places));
    if (places > 0) {
        out.push_back('.');
        out.append(scaled, scaled.size() - static_cast<size_t>(places));
    }
    return DropNegativeZero(out);
}

std::string TwoDecimals(double v) {
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

FormattedValue FormatValue(std::int32_t code, double raw, const RowStyle& style) {
    FormattedValue f;
    f.value = RoundDecodedValue(raw, DecimalPlaces(code));
    const std::string* name = style.name ? style.name(code) : nullptr;
    f.name = name ? *name : std::to_string(code);
    const std::string* unit = style.unit ? style.unit(code) : nullptr;
    if (!unit) return f;
    f.unit = *unit;
    const double rounded = std::strtod(f.value.c_str(), nullptr);
    if (f.unit == "MPa" && style.psi) {
        f.value = DropNegativeZero(TwoDecimals(rounded * 145.038));
        f.unit = "psi";
    } else if (f.unit == "℃" && style.fahrenheit) {
        f.value = DropNegativeZero(TwoDecimals(rounded * 1.8 + 32));
        f.unit = "℉";
    }
    return f;
}

std::string NormalizeTime(std::string_view t) {
    if (t.size() < 19) return std::string(t);
    std::string out(t.substr(0, 10));
    out.push_back(' ');
    out.append(t.substr(11, 8));
    return out;
}

model::GetHisWellRespdata FormatRow(const DecodedRow& row, const std::string& wellname, const RowStyle& style) {
    model::GetHisWellRespdata d;
    FormattedValue f = FormatValue(row.code, row.value, style);
    const std::string normalised = NormalizeTime(row.time);
    d.time = style.date_form ? style.date_form(normalised) : normalised;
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

std::int32_t TimeWarn(std::string_view t, core::SysTime now) {
    if (t.size() != 19) return 0;
    const auto num = [&](size_t pos, size_t len, int& out) {
        out = 0;
        for (size_t i = pos; i < pos + len; ++i) {
            if (t[i] < '0' || t[i] > '9') return false;
            out = out * 10 + (t[i] - '0');
        }
        return true;
    };
    int year, month, day, hour, minute, second;
    if (t[4] != '-' || t[7] != '-' || t[10] != ' ' || t[13] != ':' || t[16] != ':') return 0;
    if (!num(0, 4, year) || !num(5, 2, month) || !num(8, 2, day) || !num(11, 2, hour) || !num(14, 2, minute) ||
        !num(17, 2, second)) {
        return 0;
    }
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1] || (month == 2 && day == 29 && !leap) ||
        hour > 23 || minute > 59 || second > 59) {
        return 0;
    }
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    // Compared in seconds: a time far ahead does not fit the clock's nanosecond range.
    const std::time_t stamp = std::mktime(&tm);
    const auto now_s = std::chrono::floor<std::chrono::seconds>(now.time_since_epoch()).count();
    return static_cast<long long>(stamp) - now_s > 3600 ? 1 : 0;
}

std::string TimeOfDay(std::string_view t) { return t.size() > 18 ? std::string(t.substr(11, 8)) : "00:00:00"; }

}  // namespace vesk::wells
