/*
 * Turns row limits, table names, number comparisons and date-time texts into the form SQL Server
 * or SQLite takes, chosen by the backend held in the object. Select puts Top before the columns
 * and Limit after the rest; one of the two is empty. Date-time texts go through DateTimeBound,
 * which parses, checks and rewrites them to a fixed width, and DateTimeParam and DateTimeValue
 * then adjust that result by character position. Refused input throws Error instead of giving
 * statement text.
 */
#include "db/dialect.hpp"

#include <cctype>
#include <cstdio>

#include "base/config.hpp"
#include "db/db.hpp"

namespace vesk::db {
namespace {

constexpr std::string_view kRegisterDatabase = "WellNameInformation";
// The first year of SQL Server's DATETIME.
constexpr int kMinYear = 1753;

// Top and Limit both call this even where they return an empty text, so a negative n fails on both
// backends; SQLite itself would read a negative LIMIT as no limit. Zero passes and selects no
// rows.
void CheckLimit(std::int64_t n) {
    if (n < 0) throw Error("A TOP N or LIMIT row count value may not be negative.", "42000");
}

// Reads 1 to max_digits digits.
bool Number(std::string_view& s, int max_digits, int& out) {
    int n = 0;
    out = 0;
    // The digit cap also prevents overflow: the longest number read here has 9 digits, and
    // 999999999 fits a 32-bit int. Further digits stay in s for the caller to refuse.
    while (n < max_digits && !s.empty() && std::isdigit(static_cast<unsigned char>(s.front()))) {
        out = out * 10 + (s.front() - '0');
        s.remove_prefix(1);
        ++n;
    }
    return n > 0;
}

bool Eat(std::string_view& s, char c) {
    if (s.empty() || s.front() != c) return false;
    s.remove_prefix(1);
    return true;
}

bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysIn(int y, int m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && LeapYear(y) ? 29 : kDays[m - 1];
}

[[noreturn]] void NotADateTime() {
    throw Error("Conversion failed when converting date and/or time from character string.", "22007");
}

}  // namespace

Dialect Dialect::From(const base::Settings& settings) {
    return Dialect(settings.backend == "sqlite" ? Backend::kSqlite : Backend::kSqlServer, settings.database);
}

std::string Dialect::Top(std::int64_t n) const {
    CheckLimit(n);
    return backend_ == Backend::kSqlServer ? "TOP(" + std::to_string(n) + ") " : std::string();
}

std::string Dialect::Limit(std::int64_t n) const {
    CheckLimit(n);
    return backend_ == Backend::kSqlite ? " LIMIT " + std::to_string(n) : std::string();
}

std::string Dialect::Select(std::int64_t n, std::string_view columns, std::string_view rest) const {
    std::string out = "SELECT " + Top(n);
    out += columns;
    out += ' ';
    out += rest;
    out += Limit(n);
    return out;
}

std::string Dialect::RegisterTable() const {
    if (backend_ == Backend::kSqlServer) return "[WellNameInformation].[dbo].[WellInformation]";
    // The main pool attaches the register's file only when the main database is a different one,
    // so here the table has no schema prefix to go by.
    if (database_ == kRegisterDatabase) return "WellInformation";
    return "WellNameInformation.WellInformation";
}

std::string Dialect::NumberAbove(std::string_view column, std::int64_t bound) const {
    const std::string cast = backend_ == Backend::kSqlServer ? "TRY_CAST(" + std::string(column) + " AS float)"
                                                             : "CAST(" + std::string(column) + " AS REAL)";
    return cast + " > " + std::to_string(bound);
}

std::string Dialect::Coalesce(std::string_view expr, std::string_view fallback) const {
    return "COALESCE(" + std::string(expr) + ", " + std::string(fallback) + ")";
}

std::string Dialect::DateTimeBound(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.empty()) return "1900-01-01 00:00:00";
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, millis = 0;
    std::string_view s = text;
    // Eight leading digits are a date without separators: "20240305" gives 2024, 3, 5. A ninth
    // digit stays in s and is refused below, as neither a blank nor "T".
    if (s.size() >= 8 && s.find_first_not_of("0123456789") >= 8) {
        Number(s, 4, y);
        Number(s, 2, mo);
        Number(s, 2, d);
    } else {
        if (!Number(s, 4, y) || s.empty()) NotADateTime();
        const char sep = s.front();
        if (sep != '-' && sep != '/' && sep != '.') NotADateTime();
        s.remove_prefix(1);
        if (!Number(s, 2, mo) || !Eat(s, sep) || !Number(s, 2, d)) NotADateTime();
    }
    if (!s.empty()) {
        if (!Eat(s, ' ') && !Eat(s, 'T')) NotADateTime();
        while (Eat(s, ' ')) {
        }
        if (!Number(s, 2, h) || !Eat(s, ':') || !Number(s, 2, mi)) NotADateTime();
        if (Eat(s, ':')) {
            if (!Number(s, 2, sec)) NotADateTime();
            if (Eat(s, '.')) {
                int frac = 0;
                const std::size_t before = s.size();
                if (!Number(s, 9, frac)) NotADateTime();
                // Scales the digits read to milliseconds: "5" becomes 500, and "1239" becomes 123,
                // cut and not rounded. One of the two loops does nothing.
                for (std::size_t n = before - s.size(); n < 3; ++n) frac *= 10;
                for (std::size_t n = before - s.size(); n > 3; --n) frac /= 10;
                millis = frac;
            }
        }
        Eat(s, 'Z');
        if (!s.empty()) NotADateTime();
    }
    // The month is checked before DaysIn, which indexes its table with it. With at most four
    // digits read, the year stays within 1753 to 9999 and fills exactly four characters.
    if (y < kMinYear || mo < 1 || mo > 12 || d < 1 || d > DaysIn(y, mo) || h > 23 || mi > 59 || sec > 59)
        NotADateTime();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, sec);
    std::string out = buf;
    if (millis != 0) {
        std::snprintf(buf, sizeof buf, ".%03d", millis);
        out += buf;
    }
    return out;
}

std::string Dialect::DateTimeParam(std::string_view text) const {
    std::string out = DateTimeBound(text);
    // The date takes characters 0 to 9, so index 10 is the blank before the time.
    if (backend_ == Backend::kSqlServer) out[10] = 'T';
    return out;
}

std::string Dialect::DateTimeValue(std::string_view text) const {
    // DateTimeBound's seconds end at character 19, before any fraction.
    std::string out = DateTimeBound(text).substr(0, 19);
    if (backend_ == Backend::kSqlServer) out[10] = 'T';
    return out;
}

}  // namespace vesk::db
