#pragma once
#include <memory>
#include <optional>
#include <string>

#include "db/db.hpp"

namespace vesk::base {
class Log;
struct Settings;
}  // namespace vesk::base

namespace vesk::db {

/// Configures `pool` as the main database's pool (10 open, 5 idle) from the settings and pings
/// it. Throws Error when the settings cannot make a connection or the database does not answer.
void OpenMainPool(Pool& pool, const base::Settings& settings);

/// getOdbcConn: opens the pools of wells' databases (or of any database on the main database's
/// server) on the configured backend. Holds references to the settings and the log.
class WellOpener {
  public:
    WellOpener(const base::Settings& settings, base::Log& log) : settings_(&settings), log_(&log) {}

    /// A new pool (2 open, 1 idle) for the database `db`; nothing is connected yet, so an unknown
    /// database fails at the first query. When the pool cannot be made, logs "sql open:" with the
    /// reason and throws Error.
    std::unique_ptr<Pool> Open(const std::string& db) const;

  private:
    const base::Settings* settings_;
    base::Log* log_;
};

/// The connection of the main database: SQL Server through the configured ODBC driver (port 0
/// is 1433, encryption off) or the SQLite file <datadir>/<database>.db with the well register's
/// file attached. Throws Error for settings that cannot make a connection (a port outside 0 to
/// 65535).
ConnectionSpec MainConnectionSpec(const base::Settings& settings);

/// The connection of one well's database: the same server, port and login as the main database,
/// or the SQLite file <datadir>/<db>.db. Throws Error as MainConnectionSpec does.
ConnectionSpec WellConnectionSpec(const base::Settings& settings, const std::string& db);

}  // namespace vesk::db
