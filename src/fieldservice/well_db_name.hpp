#pragma once
// getWellDBName: the name of a well's own database, read fresh from the register.
#include <optional>
#include <string>
#include <string_view>

namespace vesk::base {
class Log;
}  // namespace vesk::base

namespace vesk::db {
class Pool;
}  // namespace vesk::db

namespace vesk::fieldservice {

struct WellDbName {
    std::string dbname;              ///< empty for an unknown well
    std::optional<std::string> err;  ///< the message of a failed query
};

/// getWellDBName: WELLName of the register rows (WellInformation of the configured database)
/// whose WELLNameSource equals `wellname`; the last row the database returns wins. Queried
/// afresh on every call, never from the in-memory well-name table. A failed query logs
/// "getWellDBName Query Error <message>" and gives its message in `err`; a row whose name
/// cannot be read logs "getWellDBName scan Error <message>" and is passed over.
WellDbName GetWellDBName(db::Pool& main, base::Log& log, std::string_view wellname);

}  // namespace vesk::fieldservice
