/*
 * Steps through a query's result and converts cells of the current row to the type the caller asks
 * for. Next moves a row from the cursor, or from the rows Buffer stored, into Impl::row, and the
 * getters read it there, so they need a successful Next first. Fetch gives the connection back at
 * the end of the rows or at a failure, without waiting for Rows to be destroyed. The converting
 * getters go through At, which raises an error stored in the cell, and a value that does not fit
 * ends in Unconvertible.
 */
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "db/connection.hpp"
#include "db/db.hpp"
#include "db/number_text.hpp"
#include "db/pool_impl.hpp"

namespace vesk::db {
namespace {

using Kind = Cell::Kind;

// A whole text as a number (an integer or a floating-point one, by T); a leading '+' is allowed.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole text must be used up: "12abc" stops at 'a' and fails, as does a number too large
    // for T.
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// Appends the number with at least `width` digits, zero-padded.
void AppendPadded(std::string& out, unsigned v, int width) {
    char buf[16];
    int n = 0;
    // Digits come out last first, and the loop runs once even for 0. With width 2, 7 gets one '0'
    // of padding and becomes "07".
    do {
        buf[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    for (; n < width; --width) out.push_back('0');
    while (n > 0) out.push_back(buf[--n]);
}

// "2024-03-07T09:05:01Z", with the fraction of a second when there is one ("...01.25Z").
std::string FormatTimestamp(const Timestamp& ts) {
    std::string out;
    out.reserve(32);
    if (ts.year < 0) out.push_back('-');
    AppendPadded(out, static_cast<unsigned>(ts.year < 0 ? -ts.year : ts.year), 4);
    out.push_back('-');
    AppendPadded(out, ts.month % 100u, 2);
    out.push_back('-');
    AppendPadded(out, ts.day % 100u, 2);
    out.push_back('T');
    AppendPadded(out, ts.hour % 100u, 2);
    out.push_back(':');
    AppendPadded(out, ts.minute % 100u, 2);
    out.push_back(':');
    AppendPadded(out, ts.second % 100u, 2);
    if (ts.fraction != 0) {
        out.push_back('.');
        // Nine digits keep the fraction's leading zeros: 5000000 becomes "005000000" and, once the
        // trailing zeros are trimmed, ".005".
        AppendPadded(out, ts.fraction % 1000000000u, 9);
        while (out.back() == '0') out.pop_back();
    }
    out.push_back('Z');
    return out;
}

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

void Rows::Impl::Describe() {
    columns = cursor->ColumnNames();
    // A result without columns has no rows to fetch, so the connection goes back at once.
    if (columns.empty()) Finish();
}

bool Rows::Impl::Fetch(std::vector<Cell>& out) {
    // Finish has freed the cursor by then, so this test must come before its use; calls after the
    // end keep returning false.
    if (done) return false;
    bool more = false;
    try {
        more = cursor->Fetch(out);
    } catch (const Error& e) {
        // Set before Finish, because Return passes this flag to Release, which decides by it
        // whether the connection may be kept.
        if (IsConnectionState(e.sqlstate())) lease.broken = true;
        Finish();
        throw;
    }
    if (!more) Finish();
    return more;
}

void Rows::Impl::Finish() {
    done = true;
    // The statement goes before the connection, which another user may take as soon as it is back
    // in the pool. A second call does nothing, since both are then empty.
    cursor.reset();
    lease.Return();
}

void Rows::Impl::Buffer() {
    std::vector<Cell> r;
    while (Fetch(r)) rows.push_back(std::move(r));
    // Set only after a complete read; from here Next serves the stored rows and no longer needs
    // the connection.
    buffered = true;
}

Rows::Rows(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Rows::Rows(Rows&&) noexcept = default;
Rows& Rows::operator=(Rows&&) noexcept = default;
Rows::~Rows() = default;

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

[[noreturn]] void ScanError(const Rows::Impl& m, int col, const std::string& what) {
    throw Error("Scan error on column index " + std::to_string(col) + ", name \"" + m.columns[col] + "\": " + what);
}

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
            // Casting a finite double beyond T's range is undefined, so 1e39 read as a float is
            // refused; infinities and NaN are let through.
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

// Uses CellOf rather than At, so a cell holding an error counts as not NULL here and throws only
// when its value is read.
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
            // Accepts whole values only: 3.0 gives 3, while 3.5 and NaN fail the trunc test. The
            // lower bound, -2^63, still fits; the upper, 2^63, is one too many. The bounds also
            // stop infinities before the cast.
            if (std::trunc(d) == d && d >= -9.2233720368547758e18 && d < 9.2233720368547758e18) {
                return static_cast<std::int64_t>(d);
            }
            break;
        }
        case Kind::kText:
        case Kind::kDecimal:
        case Kind::kBinary:
            // Integer syntax only: "42" reads as 42 but "42.0" is refused, although a kReal 42.0
            // is accepted above.
            if (ParseNumber(cell.s, v)) return v;
            break;
        default:
            break;
    }
    Unconvertible(*impl_, col, cell, "int64");
}

double Rows::Real(int col) const { return ReadFloat<double>(*impl_, col, "float64"); }

float Rows::Real32(int col) const { return ReadFloat<float>(*impl_, col, "float32"); }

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

// A timestamp cell comes out in FormatTimestamp's form; a text cell is returned as it stands, with
// no check that it is a date.
std::string Rows::DateTime(int col) const { return Text(col); }

bool Rows::Bool(int col) const {
    const Cell& cell = At(*impl_, col);
    if (cell.kind == Kind::kInt && (cell.i == 0 || cell.i == 1)) return cell.i == 1;
    if (cell.kind == Kind::kText || cell.kind == Kind::kDecimal) {
        static const char* const kTrue[] = {"1", "t", "T", "TRUE", "true", "True"};
        static const char* const kFalse[] = {"0", "f", "F", "FALSE", "false", "False"};
        // The match is exact, so "tRUE" or "yes" ends in the error below.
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
    // Only NULL gives nullopt; a wrong index, no current row or an unconvertible value still
    // throws.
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

}  // namespace vesk::db
