#pragma once
#include <memory>
#include <optional>
#include <string>

#include "core/db/db.hpp"

namespace vesk::core {
struct Services;
}

namespace vesk::core::db {

/// Start-up step 10 (initSqlPool): configures the main pool from the settings and pings it.
/// On failure prints "sql open: <error>" and returns false (the caller ends the process).
bool InitSqlPool(Services& s);

/// getOdbcConn: a new well pool (2 open, 1 idle) for the database `db`; nothing is connected
/// yet. Returns null after logging "sql open:" when the pool cannot be made.
std::unique_ptr<Pool> GetOdbcConn(Services& s, const std::string& db);

}  // namespace vesk::core::db
