#pragma once
// The embedded back end: SQLite database files through SQLite's own library, one connection per
// pool lease. Only files of db/ (and the test support, for Configure) include this header.
#include <memory>
#include <string_view>

#include "db/connection.hpp"
#include "db/db.hpp"

namespace vesk::db::sqlite {

/// Sets SQLite's process-wide options before its first use: multi-thread mode (each connection is
/// used by one thread at a time, so it needs no lock of its own) and no memory statistics, which
/// would take one process-wide lock on every allocation. Runs once; later calls do nothing. Options
/// cannot change once the library is in use, so call it before anything else opens a database.
void Configure();

/// Opens the setup's database file for reading and writing, with the busy timeout and WAL. A
/// missing file is an unknown database: Error of SQLSTATE 08004, and no file is created.
std::unique_ptr<Connection> Open(const ConnectionSpec& setup);

/// Reads a stored date-time text ("2024-03-07 09:05:01", "2024-03-07T09:05:01.25Z",
/// "2024-03-07"); false when the text is not one.
bool ParseDateTime(std::string_view text, Timestamp& out);

}  // namespace vesk::db::sqlite
