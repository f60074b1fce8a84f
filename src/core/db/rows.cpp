/*
 * Turns the results of an executed statement into typed cells and converts them on request.
 * Describe records the columns, Fetch reads one row by their SQL types, and Next hands out rows
 * either straight from the statement or from the queue that Buffer filled. The getters work on the
 * current row, so Next must have returned true first, and they throw when a value does not fit.
 * Finish releases the statement and the connection lease once the rows end, a fetch fails or there
 * are no columns.
 */
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>

#include "core/db/db.hpp"
#include "core/db/number_text.hpp"
#include "core/db/pool_impl.hpp"

namespace vesk::core::db {
namespace {

using Kind = Cell::Kind;

// The ways a column is read from the driver. Integers and decimals travel as text, so digits are
// not lost in a floating-point step.
enum class Read { kIntText, kReal, kReal32, kDecimal, kTimestamp, kBinary, kText };

Read ReadOf(SQLSMALLINT sql_type) {
    switch (sql_type) {
        case SQL_BIT:
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_BIGINT:
            return Read::kIntText;
        case SQL_REAL:
            return Read::kReal32;
        case SQL_FLOAT:
        case SQL_DOUBLE:
            return Read::kReal;
        case SQL_DECIMAL:
        case SQL_NUMERIC:
            return Read::kDecimal;
        case SQL_TYPE_TIMESTAMP:
        case SQL_TIMESTAMP:
        case SQL_TYPE_DATE:
        case SQL_DATE:
            return Read::kTimestamp;
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
            return Read::kBinary;
        // Types not listed above, character types among them, are read as text.
        default:
            return Read::kText;
    }
}

// A whole text as a number (an integer or a floating-point one, by T); a leading '+' is allowed.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
    // std::from_chars accepts a leading minus but no plus.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole text must be used up: "12" is an integer, while "12a" and "1.5" are not. A number
    // outside T's range sets an error code and also fails.
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// Reads a character or binary column in pieces; false for NULL.
bool GetLong(SQLHSTMT stmt, SQLUSMALLINT col, bool wide, std::string& out, std::string& error) {
    // Wide pieces are collected as UTF-16 and converted once at the end, so a surrogate pair split
    // between two pieces stays whole.
    std::u16string wtext;
    out.clear();
    char buf[8192];
    for (;;) {
        SQLLEN ind = 0;
        const SQLRETURN rc = SQLGetData(stmt, col, wide ? SQL_C_WCHAR : SQL_C_BINARY, buf, sizeof buf, &ind);
        if (rc == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(rc)) {
            error = odbc::Diagnose(SQL_HANDLE_STMT, stmt, "SQLGetData").what();
            // A read error also returns true, with error filled; callers must check error before
            // using out.
            return true;
        }
        if (ind == SQL_NULL_DATA) return false;
        // The driver ends each wide piece with a NUL, which takes two bytes of the buffer. For
        // 10000 bytes of wide text the first call reports 10000 and yields 8190; the second
        // reports and yields the remaining 1810.
        const std::size_t room = wide ? sizeof buf - sizeof(char16_t) : sizeof buf;
        const std::size_t got = (ind == SQL_NO_TOTAL || static_cast<std::size_t>(ind) > room) ? room
                                                                                              : static_cast<std::size_t>(ind);
        if (wide) {
            wtext.append(reinterpret_cast<const char16_t*>(buf), got / sizeof(char16_t));
        } else {
            out.append(buf, got);
        }
        // SQL_SUCCESS marks the last piece; a cut piece returns SQL_SUCCESS_WITH_INFO and the loop
        // goes on.
        if (rc == SQL_SUCCESS) break;
    }
    if (wide) out = odbc::Utf16ToUtf8(wtext);
    return true;
}

// Writes an ISO 8601 form with a "Z" and no time zone conversion. The remainders hold each part
// after the year to two digits.
std::string FormatTimestamp(const SQL_TIMESTAMP_STRUCT& ts) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02u:%02u:%02u", static_cast<int>(ts.year), ts.month % 100u,
                  ts.day % 100u, ts.hour % 100u, ts.minute % 100u, ts.second % 100u);
    std::string out = buf;
    // The fraction is in nanoseconds and loses its trailing zeros: 120000000 is written as ".12",
    // and zero writes nothing at all.
    if (ts.fraction != 0) {
        std::snprintf(buf, sizeof buf, ".%09u", static_cast<unsigned>(ts.fraction % 1000000000u));
        std::string frac = buf;
        while (frac.back() == '0') frac.pop_back();
        out += frac;
    }
    return out + "Z";
}

// Go's names for the value types, used in the conversion error texts.
const char* KindName(Kind k) {
    switch (k) {
        case Kind::kInt:
            return "int64";
        case Kind::kReal:
        case Kind::kReal32:
            return "float64";
        case Kind::kTimestamp:
            return "time.Time";
        case Kind::kBinary:
            return "[]uint8";
        default:
            return "string";
    }
}

}  // namespace

// Has to run before the first Fetch, which sizes each row by the columns found here.
void Rows::Impl::Describe() {
    SQLSMALLINT count = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(stmt->handle(), &count))) {
        throw odbc::Diagnose(SQL_HANDLE_STMT, stmt->handle(), "SQLNumResultCols");
    }
    columns.resize(count < 0 ? 0 : count);
    for (SQLSMALLINT c = 0; c < count; ++c) {
        SQLWCHAR name[256] = {};
        SQLSMALLINT name_len = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        // ODBC numbers columns from 1, the vector from 0.
        if (!SQL_SUCCEEDED(SQLDescribeColW(stmt->handle(), static_cast<SQLUSMALLINT>(c + 1), name, 256, &name_len,
                                           &type, &size, &digits, &nullable))) {
            throw odbc::Diagnose(SQL_HANDLE_STMT, stmt->handle(), "SQLDescribeCol");
        }
        // name_len is the full length even if the name was cut to the buffer.
        const auto n = std::min<SQLSMALLINT>(name_len, 255);
        columns[c].name = odbc::Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(name), n));
        columns[c].sql_type = type;
    }
    // A statement without a result set, such as an UPDATE, has nothing to fetch, so its connection
    // is given back at once.
    if (columns.empty()) Finish();
}

// Reads the next row into out; false means the rows are used up. A failed fetch throws, whereas a
// failure in a single column is kept in its cell.
bool Rows::Impl::Fetch(std::vector<Cell>& out) {
    // Finish has destroyed the statement by then, so the handle must not be touched again.
    if (done) return false;
    const SQLHSTMT h = stmt->handle();
    const SQLRETURN rc = SQLFetch(h);
    if (rc == SQL_NO_DATA) {
        Finish();
        return false;
    }
    if (!SQL_SUCCEEDED(rc)) {
        Error e = odbc::Diagnose(SQL_HANDLE_STMT, h, "SQLFetch");
        // The diagnosis needs the live statement, and the broken mark has to be on the lease
        // before Finish returns it.
        if (odbc::IsConnectionState(e.sqlstate())) lease.broken = true;
        Finish();
        throw e;
    }
    // Resets every cell, so nothing of the previous row remains.
    out.assign(columns.size(), Cell{});
    // Columns are read in ascending order, as many drivers require for SQLGetData.
    for (std::size_t c = 0; c < columns.size(); ++c) {
        Cell& cell = out[c];
        const auto col = static_cast<SQLUSMALLINT>(c + 1);
        SQLLEN ind = 0;
        SQLRETURN r = SQL_SUCCESS;
        switch (ReadOf(columns[c].sql_type)) {
            case Read::kReal:
                r = SQLGetData(h, col, SQL_C_DOUBLE, &cell.d, sizeof cell.d, &ind);
                cell.kind = Kind::kReal;
                break;
            case Read::kReal32:
                r = SQLGetData(h, col, SQL_C_FLOAT, &cell.f, sizeof cell.f, &ind);
                cell.kind = Kind::kReal32;
                break;
            case Read::kTimestamp:
                r = SQLGetData(h, col, SQL_C_TYPE_TIMESTAMP, &cell.ts, sizeof cell.ts, &ind);
                cell.kind = Kind::kTimestamp;
                break;
            case Read::kBinary:
            case Read::kText:
            case Read::kIntText:
            case Read::kDecimal: {
                const Read how = ReadOf(columns[c].sql_type);
                std::string error;
                if (!GetLong(h, col, how != Read::kBinary, cell.s, error)) {
                    cell.kind = Kind::kNull;
                } else if (!error.empty()) {
                    cell.kind = Kind::kError;
                    cell.s = error;
                } else if (how == Read::kBinary) {
                    cell.kind = Kind::kBinary;
                } else if (how == Read::kDecimal) {
                    // Decimals keep their text, so Text returns the digits as the driver wrote
                    // them.
                    cell.kind = Kind::kDecimal;
                } else if (how == Read::kIntText && ParseNumber(cell.s, cell.i)) {
                    cell.kind = Kind::kInt;
                } else {
                    // Also reached by an integer column whose text does not parse as a 64-bit
                    // integer; the text is kept.
                    cell.kind = Kind::kText;
                }
                // These kinds are settled already, and the checks below look only at the direct
                // reads.
                continue;
            }
        }
        if (!SQL_SUCCEEDED(r)) {
            // Stored rather than thrown, so the other columns stay readable; At throws it when
            // this column is asked for.
            cell.kind = Kind::kError;
            cell.s = odbc::Diagnose(SQL_HANDLE_STMT, h, "SQLGetData").what();
        } else if (ind == SQL_NULL_DATA) {
            cell.kind = Kind::kNull;
        }
    }
    return true;
}

void Rows::Impl::Finish() {
    done = true;
    // The statement goes first, so the connection is returned with no open result on it.
    stmt.reset();
    lease.Return();
}

// Reads all remaining rows into memory. The last Fetch calls Finish, so the connection is free
// while the rows are still being used.
void Rows::Impl::Buffer() {
    std::vector<Cell> r;
    while (Fetch(r)) rows.push_back(std::move(r));
    buffered = true;
}

Rows::Rows(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Rows::Rows(Rows&&) noexcept = default;
Rows& Rows::operator=(Rows&&) noexcept = default;
Rows::~Rows() = default;

// Moves to the next row. After false there is no current row, and the getters throw.
bool Rows::Next() {
    auto& m = *impl_;
    if (m.buffered) {
        m.has_row = !m.rows.empty();
        if (m.has_row) {
            m.row = std::move(m.rows.front());
            m.rows.pop_front();
        }
        return m.has_row;
    }
    m.has_row = m.Fetch(m.row);
    return m.has_row;
}

int Rows::Columns() const { return static_cast<int>(impl_->columns.size()); }

namespace {

// The cell of a column of the current row, whatever it holds.
const Cell& CellOf(const Rows::Impl& m, int col) {
    // Column indexes start at 0 here. The states are ODBC's own: 24000 for an invalid cursor
    // state, 07009 for an invalid descriptor index.
    if (!m.has_row) throw Error("no current row", "24000");
    if (col < 0 || static_cast<std::size_t>(col) >= m.row.size()) {
        throw Error("column index " + std::to_string(col) + " out of range", "07009");
    }
    return m.row[col];
}

// As CellOf, for a cell whose value could be read.
const Cell& At(const Rows::Impl& m, int col) {
    const Cell& cell = CellOf(m, col);
    if (cell.kind == Kind::kError) throw Error(cell.s);
    return cell;
}

// Uses col unchecked to find the name, so it may be called only after CellOf has accepted the
// index.
[[noreturn]] void ScanError(const Rows::Impl& m, int col, const std::string& what) {
    throw Error("Scan error on column index " + std::to_string(col) + ", name \"" + m.columns[col].name +
                "\": " + what);
}

// Never returns, which lets the getters end with this call instead of a return statement. NULL
// gets its own message, since it has no value to show.
[[noreturn]] void Unconvertible(const Rows::Impl& m, int col, const Cell& cell, const char* to) {
    if (cell.kind == Kind::kNull) ScanError(m, col, std::string("converting NULL to ") + to + " is unsupported");
    std::string shown = cell.kind == Kind::kTimestamp ? FormatTimestamp(cell.ts) : cell.s;
    if (cell.kind == Kind::kReal) shown = FormatReal(cell.d);
    if (cell.kind == Kind::kReal32) shown = FormatReal32(cell.f);
    ScanError(m, col,
              std::string("converting driver.Value type ") + KindName(cell.kind) + " (\"" + shown + "\") to a " + to +
                  ": invalid syntax");
}

// A column as a floating-point number of type T; a finite value beyond T's range cannot be read as one.
template <class T>
T ReadFloat(const Rows::Impl& m, int col, const char* to) {
    const Cell& cell = At(m, col);
    T v = 0;
    switch (cell.kind) {
        case Kind::kInt:
            return static_cast<T>(cell.i);
        case Kind::kReal:
            // Infinity and NaN pass, as both float types hold them. For float, 1e39 lies above the
            // maximum of about 3.4e38 and is refused instead of overflowing.
            if (!std::isfinite(cell.d) || std::fabs(cell.d) <= std::numeric_limits<T>::max()) {
                return static_cast<T>(cell.d);
            }
            break;
        case Kind::kReal32:
            return cell.f;
        case Kind::kText:
        case Kind::kDecimal:
        case Kind::kBinary:
            if (ParseNumber(cell.s, v)) return v;
            break;
        default:
            break;
    }
    Unconvertible(m, col, cell, to);
}

}  // namespace

// Goes through CellOf and not At, so a cell with a read error counts as not NULL instead of
// throwing.
bool Rows::IsNull(int col) const { return CellOf(*impl_, col).kind == Kind::kNull; }

std::int64_t Rows::Int(int col) const {
    const Cell& cell = At(*impl_, col);
    std::int64_t v = 0;
    switch (cell.kind) {
        case Kind::kInt:
            return cell.i;
        case Kind::kReal:
        case Kind::kReal32: {
            const double d = cell.kind == Kind::kReal ? cell.d : cell.f;
            // Only whole numbers pass: 3.0 gives 3, while 3.5 and NaN fail. The upper bound is
            // exclusive because 2^63 is exact as a double but one above the largest int64.
            if (std::trunc(d) == d && d >= -9.2233720368547758e18 && d < 9.2233720368547758e18) {
                return static_cast<std::int64_t>(d);
            }
            break;
        }
        case Kind::kText:
        case Kind::kDecimal:
        case Kind::kBinary:
            // Decimal text must be a plain integer here; "3.00" is refused because parsing stops
            // at the point.
            if (ParseNumber(cell.s, v)) return v;
            break;
        default:
            break;
    }
    Unconvertible(*impl_, col, cell, "int64");
}

double Rows::Real(int col) const { return ReadFloat<double>(*impl_, col, "float64"); }

float Rows::Real32(int col) const { return ReadFloat<float>(*impl_, col, "float32"); }

// Gives each kind its text form, with text, decimals and binary bytes returned as stored. NULL
// throws, so nullable columns need TextOrNull.
std::string Rows::Text(int col) const {
    const Cell& cell = At(*impl_, col);
    switch (cell.kind) {
        case Kind::kInt:
            return std::to_string(cell.i);
        case Kind::kReal:
            return FormatReal(cell.d);
        case Kind::kReal32:
            return FormatReal32(cell.f);
        case Kind::kTimestamp:
            return FormatTimestamp(cell.ts);
        case Kind::kNull:
            Unconvertible(*impl_, col, cell, "string");
        default:
            return cell.s;
    }
}

// A timestamp column gives the FormatTimestamp form; a date kept in a text column comes back as it
// was stored.
std::string Rows::DateTime(int col) const { return Text(col); }

// Accepts the integers 0 and 1 and the exact spellings listed below. Anything else throws, for
// example 2, "yes" or a floating-point 1.0.
bool Rows::Bool(int col) const {
    const Cell& cell = At(*impl_, col);
    if (cell.kind == Kind::kInt && (cell.i == 0 || cell.i == 1)) return cell.i == 1;
    if (cell.kind == Kind::kText || cell.kind == Kind::kDecimal) {
        static const char* const kTrue[] = {"1", "t", "T", "TRUE", "true", "True"};
        static const char* const kFalse[] = {"0", "f", "F", "FALSE", "false", "False"};
        for (const char* t : kTrue) {
            if (cell.s == t) return true;
        }
        for (const char* f : kFalse) {
            if (cell.s == f) return false;
        }
    }
    Unconvertible(*impl_, col, cell, "bool");
}

std::optional<std::int64_t> Rows::IntOrNull(int col) const {
    // NULL is tested first because Int would throw on it; a cell with a read error passes this
    // test and throws in Int.
    if (IsNull(col)) return std::nullopt;
    return Int(col);
}

std::optional<double> Rows::RealOrNull(int col) const {
    if (IsNull(col)) return std::nullopt;
    return Real(col);
}

std::optional<std::string> Rows::TextOrNull(int col) const {
    if (IsNull(col)) return std::nullopt;
    return Text(col);
}

}  // namespace vesk::core::db
