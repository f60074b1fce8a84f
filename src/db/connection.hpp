#pragma once
// What the pool and the result sets need of one database connection, whatever the engine: the
// SQL Server connection over ODBC (odbc.hpp) and the embedded SQLite one (sqlite.hpp) implement it.
// Only files of db/ include this header.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.hpp"

namespace vesk::db {

/// A date-time value as the database gives it; `fraction` in nanoseconds.
struct Timestamp {
    int year = 0;
    unsigned month = 0;
    unsigned day = 0;
    unsigned hour = 0;
    unsigned minute = 0;
    unsigned second = 0;
    unsigned fraction = 0;
};

/// One value of a fetched row.
struct Cell {
    enum class Kind { kNull, kInt, kReal, kReal32, kText, kDecimal, kBinary, kTimestamp, kError };
    Kind kind = Kind::kNull;
    std::int64_t i = 0;
    double d = 0;
    float f = 0;
    std::string s;  ///< text (UTF-8), decimal digits, bytes, or the read error
    Timestamp ts{};
};

/// An executed statement and its result rows, read forwards once.
class Cursor {
  public:
    virtual ~Cursor() = default;
    /// The names of the result's columns; none for a statement without a result.
    virtual std::vector<std::string> ColumnNames() = 0;
    /// Reads the next row into `out` (resized to the columns; its cells' buffers are reused).
    /// False at the end. Throws Error on a failed read of the row; a value that cannot be read
    /// becomes a cell of kind kError instead.
    virtual bool Fetch(std::vector<Cell>& out) = 0;
    /// The number of rows the statement changed.
    virtual std::int64_t RowCount() = 0;
};

/// What became of a transaction that a connection began, after one of its statements failed.
enum class TxState {
    kOpen,    ///< the database undid the failed statement alone; the transaction goes on
    kDoomed,  ///< the transaction can only be rolled back
    kEnded,   ///< the database rolled the transaction back: a further statement would run on its own
};

/// One open connection, used by one thread at a time (a pool lease).
class Connection {
  public:
    virtual ~Connection() = default;
    /// True when the connection is known to be lost.
    virtual bool Dead() const = 0;
    /// Binds the parameters and runs the ASCII statement text; throws Error. The cursor must be
    /// destroyed before the connection is used again.
    virtual std::unique_ptr<Cursor> Execute(std::string_view sql, const Params& params) = 0;
    /// The statement that begins a transaction.
    virtual std::string_view BeginTransaction() const { return "BEGIN TRANSACTION"; }
    /// Where the transaction that this connection began stands; throws Error.
    virtual TxState TransactionState() = 0;
};

/// Opens a connection of the engine the setup names; throws Error.
std::unique_ptr<Connection> Connect(const ConnectionSpec& setup);

/// True for a SQLSTATE of a lost or refused connection (class 08, or a communication link failure).
bool IsConnectionState(const std::string& sqlstate);

/// True when the text holds only ASCII characters (statement texts must).
bool IsAscii(std::string_view text);

}  // namespace vesk::db
