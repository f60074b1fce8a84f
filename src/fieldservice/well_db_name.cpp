#include "fieldservice/well_db_name.hpp"

#include "db/db.hpp"
#include "fieldservice/sql.hpp"
#include "shared/services.hpp"

namespace vesk::fieldservice {

WellDbName GetWellDBName(core::Services& s, std::string_view wellname) {
    WellDbName out;
    try {
        auto rows = s.main.Query(sql::kWellDbName, {std::string(wellname)});
        while (rows.Next()) {
            try {
                out.dbname = rows.Text(0);
            } catch (const core::db::Error& e) {
                s.log.Info("getWellDBName scan Error", e);
            }
        }
    } catch (const core::db::Error& e) {
        s.log.Info("getWellDBName Query Error", e);
        return WellDbName{{}, std::string(e.what())};
    }
    return out;
}

}  // namespace vesk::fieldservice
