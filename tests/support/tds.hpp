#pragma once
// The T-SQL test backend: with VESK_TEST_BACKEND=sqlserver the database fixtures put their
// databases on a T-SQL server (VESK_TDS_SERVER, VESK_TDS_PORT, TDS_USER, TDS_PASSWORD) instead of
// SQLite files, from tests/schema/sqlserver and the same seed files.
//
// Database names are the product's own (WellNameInformation, the wells' names from the register),
// so one server holds the databases of one test at a time. VESK_TDS_PORT may list several ports
// ("14330,14331"), one server each: a test process takes one of them for its whole life (a lock
// file per port, in VESK_TDS_LOCK_DIR or /tmp), so tests run side by side on separate servers.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vesk::test::tds {

/// True when the fixtures work on the T-SQL server.
bool Enabled();

/// The server this process works on (taken at the first call; throws when none is configured).
struct Server {
    std::string host;
    int port = 0;
    std::string user;
    std::string password;
};
const Server& Current();

/// Identity columns by table name (upper case) of a T-SQL schema text.
std::map<std::string, std::string> IdentityColumns(const std::string& schema);

/// Portable SQL (SQLite-style seed text) as T-SQL statements: comments dropped, split at ";",
/// string literals as N'...', and an INSERT that names a table's identity column wrapped in
/// SET IDENTITY_INSERT ON/OFF, SQLite's "ALTER TABLE a RENAME TO b" as sp_rename. `identity` comes
/// from IdentityColumns.
std::vector<std::string> ToTsql(const std::string& sql, const std::map<std::string, std::string>& identity);

/// One ODBC connection to the server (master, or `database`).
class Connection {
  public:
    explicit Connection(const std::string& database = "master");
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    /// Runs a batch, every result of it; throws std::runtime_error with the server's message.
    void Exec(const std::string& sql);
    /// The rows of a query as text: NULL as "NULL", date-times as "YYYY-MM-DD hh:mm:ss" (with
    /// ".fff" when the time has milliseconds), numbers as SQLite writes them.
    std::vector<std::vector<std::string>> Rows(const std::string& sql);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// Drops `name` when present and creates it afresh (empty).
void CreateDatabase(const std::string& name);
/// Drops `name` when present; failures are ignored (a connection may still hold it).
void DropDatabase(const std::string& name);
/// True when the database exists.
bool DatabaseExists(const std::string& name);

/// Runs portable SQL (seed rows, a test's statements) on `database`.
void ExecPortable(const std::string& database, const std::string& sql);

}  // namespace vesk::test::tds
