/*
 * Looks up the name of a well's own database in the main register, letting later rows replace
 * earlier ones.
 */
#include "fieldservice/well_db_name.hpp"

#include "base/log.hpp"
#include "db/read_rows.hpp"
#include "fieldservice/sql.hpp"

namespace vesk::fieldservice {

WellDbName GetWellDBName(db::Pool& main, base::Log& log, std::string_view wellname) {
    WellDbName out;
    try {
        auto rows = main.Query(sql::kWellDbName, {std::string(wellname)});
        for (auto& dbname : db::ReadRows(rows, db::FirstText,
                                         db::LogAndSkip(log, base::Log::Level::kInfo, "getWellDBName scan Error"))) {
            out.dbname = std::move(dbname);
        }
    } catch (const db::Error& e) {
        log.Info("getWellDBName Query Error", e);
        // Returns a fresh result, so a name read before the error is not passed on beside `err`.
        return WellDbName{{}, std::string(e.what())};
    }
    return out;
}

}  // namespace vesk::fieldservice
