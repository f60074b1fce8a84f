/*
 * Picks the engine for a new connection and tests SQLSTATEs and statement text.
 */
#include "db/connection.hpp"

#include "db/odbc.hpp"
#include "db/sqlite.hpp"

namespace vesk::db {

std::unique_ptr<Connection> Connect(const ConnectionSpec& setup) {
    if (setup.sqlite) return sqlite::Open(setup);
    return std::make_unique<odbc::Connection>(setup);
}

// Searching from position 0 makes this a prefix test: 08S01 matches, HY008 does not.
bool IsConnectionState(const std::string& sqlstate) { return sqlstate.rfind("08", 0) == 0 || sqlstate == "HYT01"; }

bool IsAscii(std::string_view text) {
    for (unsigned char c : text) {
        if (c >= 0x80) return false;
    }
    return true;
}

}  // namespace vesk::db
