#pragma once
// Routes of the engineering-service records.
#include <string>
#include <vector>

#include "db/dialect.hpp"
#include "model/engineering_services.hpp"

namespace vesk::base {
class Console;
class Log;
}  // namespace vesk::base
namespace vesk::http {
class Router;
}

namespace vesk::fieldservice {

struct Deps;

/// get_es_well_name: the names of the wells of the register whose es_flag is 1, registered
/// strictly between BeginTime and EndTime when both are given (only those two members of the
/// request are read). Empty when there are none or the query fails (its message logged); a
/// name that cannot be read is passed over with its message on standard output.
std::vector<std::string> GetEsWellName(db::Db db, base::Console& console, base::Log& log,
                                       const model::getEsCsvReq& req);

/// getEs and getWellWorkingCondition: the merged record of a well in the user's units, alone or
/// with the coordinates last reported in the well's own database.
void RegisterEsRoutes(http::Router& router, const Deps& d);

/// getEsCsv and getEsCsv_en: the workbook of the records of the engineering-service wells, with
/// Chinese or English headers.
void RegisterEsWorkbookRoutes(http::Router& router, const Deps& d);

}  // namespace vesk::fieldservice
