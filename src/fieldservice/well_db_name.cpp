#include "fieldservice/well_db_name.hpp"

#include "base/log.hpp"
#include "db/read_rows.hpp"
#include "fieldservice/sql.hpp"

namespace vesk::fieldservice {

WellDbName GetWellDBName(core::db::Pool& main, core::Log& log, std::string_view wellname) {
    WellDbName out;
    try {
        auto rows = main.Query(sql::kWellDbName, {std::string(wellname)});
        for (auto& dbname :
             core::db::ReadRows(rows, core::db::FirstText,
                                core::db::LogAndSkip(log, core::Log::Level::kInfo, "getWellDBName scan Error"))) {
            out.dbname = std::move(dbname);
        }
    } catch (const core::db::Error& e) {
        log.Info("getWellDBName Query Error", e);
        return WellDbName{{}, std::string(e.what())};
    }
    return out;
}

}  // namespace vesk::fieldservice
