#pragma once
// The few statement forms that differ between SQL Server and the embedded SQLite backend.
// Everything else is written once in SQL Server's syntax ([x] quoting works on both).
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace vesk::base {
struct Settings;
}  // namespace vesk::base

namespace vesk::db {

enum class Backend { kSqlServer, kSqlite };

/// Builds the backend-specific pieces of statement text.
class Dialect {
  public:
    Dialect() = default;
    /// `database` is the configured main database (it decides where the well register lives on SQLite).
    Dialect(Backend backend, std::string database) : backend_(backend), database_(std::move(database)) {}
    /// From the settings: `backend` "sqlite" selects SQLite, anything else SQL Server.
    static Dialect From(const base::Settings& settings);

    Backend backend() const { return backend_; }

    /// The row limit that follows SELECT: "TOP(n) " on SQL Server, empty on SQLite. A negative
    /// limit throws Error before any statement runs, as SQL Server refuses it.
    std::string Top(std::int64_t n) const;
    /// The row limit that ends the (sub-)select: empty on SQL Server, " LIMIT n" on SQLite; a
    /// negative limit throws Error.
    std::string Limit(std::int64_t n) const;
    /// "SELECT <limit> columns rest" with the limit where the backend wants it; usable as a sub-select.
    std::string Select(std::int64_t n, std::string_view columns, std::string_view rest) const;

    /// The well register by its three-part name: [WellNameInformation].[dbo].[WellInformation] on
    /// SQL Server; on SQLite the main file's table when the configured database is
    /// WellNameInformation, else the attached WellNameInformation file's table.
    std::string RegisterTable() const;

    /// The first non-NULL of two expressions (COALESCE on both backends).
    std::string Coalesce(std::string_view expr, std::string_view fallback) const;

    /// "<column> > <bound>" with the column's text compared as a number by the database: a text
    /// that is no number matches nothing and fails nothing. SQL Server: TRY_CAST(c AS float)
    /// (a plain comparison converts to int and fails the whole statement on "1000.5"); SQLite:
    /// CAST(c AS REAL) (a plain comparison of a text with a number is textual there).
    std::string NumberAbove(std::string_view column, std::int64_t bound) const;

    /// A date-time bound for a filter as "YYYY-MM-DD hh:mm:ss" with ".fff" when it has milliseconds
    /// (a longer fraction is cut to them), so that the database compares it the same way on both
    /// backends. Accepts a date with "-", "/" or "." (or 8 digits), an optional time after a blank
    /// or "T" (seconds, a fraction and "Z" optional); an empty text is SQL Server's zero date
    /// 1900-01-01 00:00:00. Throws Error (SQLSTATE 22007) for anything else and for dates before
    /// 1753-01-01, which SQL Server's DATETIME cannot hold, so both backends refuse them alike.
    static std::string DateTimeBound(std::string_view text);
    /// DateTimeBound in the form this backend's date-time columns compare with: on SQL Server with
    /// "T" between date and time (ISO 8601, read alike under every language and DATEFORMAT), on
    /// SQLite as stored ("YYYY-MM-DD hh:mm:ss"). Throws as DateTimeBound.
    std::string DateTimeParam(std::string_view text) const;
    /// A date-time to write into a date-time column: DateTimeParam cut to whole seconds
    /// ("2030-01-02 23:59:59.999" gives 2030-01-02 23:59:59), as every time the system shows has
    /// whole seconds. SQL Server's DATETIME holds 1/300 s and would round .999 up into the next
    /// second, the next day, or past 9999-12-31 23:59:59, which it refuses. Throws as DateTimeBound.
    std::string DateTimeValue(std::string_view text) const;

  private:
    Backend backend_ = Backend::kSqlServer;
    std::string database_;
};

class Pool;

/// One database as its statements see it: the pool that runs them and the forms its backend
/// takes. Handlers that only use the main database take this pair instead of the whole service.
struct Db {
    Pool& pool;
    const Dialect& dialect;
};

}  // namespace vesk::db
