#pragma once
// The SQL Server connection: a thin RAII layer over the unixODBC driver manager.
// Only files of db/ include this header.
#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.hpp"
#include "db/db.hpp"

namespace vesk::db::odbc {

/// UTF-8 to UTF-16; each byte that begins no well-formed sequence becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
/// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

/// The diagnostics of a handle as an Error ("{SQLSTATE} message", records joined by "; ").
/// Every occurrence of a non-empty `secret` in the driver's text is replaced by "***".
Error Diagnose(SQLSMALLINT handle_type, SQLHANDLE handle, std::string_view what, const std::string& secret = {});

/// One connection to a data source, disconnected and freed on destruction.
class Connection : public db::Connection {
  public:
    /// Connects with the setup's connection text and login timeout; throws Error.
    explicit Connection(const ConnectionSpec& setup);
    ~Connection() override;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    SQLHDBC handle() const { return dbc_; }
    /// Asks the driver whether the connection is known to be lost.
    bool Dead() const override;
    std::unique_ptr<Cursor> Execute(std::string_view sql, const Params& params) override;
    /// By XACT_STATE(): 1 open, -1 doomed, 0 ended.
    TxState TransactionState() override;

  private:
    SQLHDBC dbc_ = SQL_NULL_HDBC;
    bool connected_ = false;
};

/// One statement on a connection, with its bound parameter buffers kept alive while it runs.
class Statement {
  public:
    explicit Statement(Connection& connection);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    /// Binds the parameters and executes the ASCII statement text; throws Error.
    void Execute(std::string_view sql, const Params& params);
    SQLHSTMT handle() const { return stmt_; }

  private:
    SQLHSTMT stmt_ = SQL_NULL_HSTMT;
    std::vector<std::u16string> texts_;
    std::vector<std::int64_t> ints_;
    std::vector<double> reals_;
    std::vector<SQLLEN> indicators_;
};

}  // namespace vesk::db::odbc
