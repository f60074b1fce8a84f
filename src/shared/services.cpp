/*
 * Picks the SQL dialect before opening the main pool; a db::Error from the opening becomes a
 * console line and a false result.
 */
#include "shared/services.hpp"

#include <string>

#include "db/main_pool.hpp"

namespace vesk::shared {

bool InitSqlPool(Services& s) {
    s.dialect = db::Dialect::From(s.settings);
    try {
        db::OpenMainPool(s.main, s.settings);
    } catch (const db::Error& e) {
        s.console.Println(std::string("sql open: ") + e.what());
        return false;
    }
    s.console.Println("connect success!");
    s.log.Info("connect success!");
    return true;
}

}  // namespace vesk::shared
