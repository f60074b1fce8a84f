#pragma once
// Database access: the main pool, well pools, parameters and typed reads, on SQL Server over ODBC
// or on SQLite files through SQLite's own library.
// Statement text is ASCII; every request value and every non-ASCII text is a bound parameter.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vesk::db {

/// A failed database call: the diagnostics with their SQLSTATE.
class Error : public std::runtime_error {
  public:
    Error(const std::string& message, std::string sqlstate = {})
        : std::runtime_error(message), sqlstate_(std::move(sqlstate)) {}
    const std::string& sqlstate() const { return sqlstate_; }

  private:
    std::string sqlstate_;
};

/// A bound parameter: NULL, an integer, a real or a UTF-8 text (bound whole, NUL included; as UTF-16
/// over ODBC).
using Param = std::variant<std::nullptr_t, std::int64_t, double, std::string>;
using Params = std::vector<Param>;

class Pool;

/// An open result set. It holds its pooled connection until it is destroyed, so read it whole
/// (into memory) before running another query of the same request.
class Rows {
  public:
    Rows(Rows&&) noexcept;
    Rows& operator=(Rows&&) noexcept;
    ~Rows();

    /// Moves to the next row; false after the last one. Throws Error on a failed fetch.
    bool Next();
    int Columns() const;

    bool IsNull(int col) const;  ///< columns are counted from 0
    /// Typed reads. They throw Error when the value is NULL or cannot be read as that type,
    /// as a scan into a non-nullable variable fails.
    std::int64_t Int(int col) const;
    double Real(int col) const;
    /// A 32-bit read of a real column (the database's single precision value, not via text).
    float Real32(int col) const;
    /// Text as stored (UTF-8); a number column gives its value as the database client writes it.
    std::string Text(int col) const;
    /// A date-time column as "2024-03-07T09:05:01Z"; a text column as stored.
    std::string DateTime(int col) const;
    bool Bool(int col) const;

    std::optional<std::int64_t> IntOrNull(int col) const;
    std::optional<double> RealOrNull(int col) const;
    std::optional<std::string> TextOrNull(int col) const;

    struct Impl;
    explicit Rows(std::unique_ptr<Impl> impl);

  private:
    std::unique_ptr<Impl> impl_;
};

/// How connections are made: the connection text (never logged) for the ODBC driver manager, or
/// the SQLite database file.
struct ConnectionSpec {
    std::string connection_string;
    std::chrono::seconds login_timeout{10};
    /// A SQLite database file instead of an ODBC data source; each new connection gets the busy
    /// timeout and WAL.
    bool sqlite = false;
    std::chrono::milliseconds busy_timeout{10000};  ///< sqlite: how long a locked file is waited for
    /// The password: replaced by "***" wherever a driver message would show it.
    std::string secret;
    /// sqlite: the database file, which must exist when a connection is made. A missing file (or an
    /// empty path) is an unknown database: the connection fails and no file is created.
    std::filesystem::path database_file;
    std::string database_name;  ///< named in the unknown-database error
    /// Statements run on each new connection (sqlite: attaching the well register's file).
    std::vector<std::pair<std::string, Params>> on_connect;
};

/// A pool of database connections with a bounded number of open and idle connections. A caller that
/// finds every connection busy waits (at most `wait`, then Error).
class Pool {
  public:
    Pool();
    ~Pool();
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    /// Sets the connection setup and limits; connects nothing.
    void Configure(ConnectionSpec setup, int max_open, int max_idle,
                   std::chrono::milliseconds wait = std::chrono::minutes(5));
    /// Makes the first connection and checks it (throws Error).
    void Ping();

    /// Runs a query with bound parameters; the result holds a connection until destroyed.
    Rows Query(std::string_view sql, const Params& params = {});
    /// Runs a query and reads its whole result into memory; the connection goes back to the pool
    /// at once, so the caller may run other queries while it walks the rows.
    Rows QueryAll(std::string_view sql, const Params& params = {});
    /// Runs a statement; returns the number of rows it affected.
    std::int64_t Exec(std::string_view sql, const Params& params = {});

    struct Impl;

  private:
    friend class Transaction;
    std::unique_ptr<Impl> impl_;
};

/// Statements that stand or fall together, on one connection of a pool held for the object's
/// life. Rolled back when destroyed without a successful Commit; a connection whose rollback
/// fails is closed instead of going back to the pool. On SQLite it holds the write lock from its
/// begin, so transactions run one after another there.
class Transaction {
  public:
    /// Takes a connection (waiting as Pool::Query does) and begins; throws Error.
    explicit Transaction(Pool& pool);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    /// Runs a statement inside the transaction; returns the number of rows it affected. When it
    /// fails (Error), the transaction is asked whether it outlived the failure: once the database
    /// has rolled it back or doomed it, every later statement and Commit throw instead of running
    /// outside it.
    std::int64_t Exec(std::string_view sql, const Params& params = {});
    /// Runs a query inside the transaction and reads its whole result into memory; fails as Exec.
    Rows QueryAll(std::string_view sql, const Params& params = {});
    /// True while the transaction can still commit: until Commit, and after a failed statement
    /// that the database undid alone (as SQL Server and SQLite undo an insert of a value too long
    /// for its column or one that a constraint refuses), but not after a failure that rolled the
    /// transaction back or left it able only to roll back.
    bool Committable() const;
    /// Makes the changes permanent; throws Error, and the destructor then rolls back.
    void Commit();

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace vesk::db
