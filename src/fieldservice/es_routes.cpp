// The engineering-service record of a well, merged from its stored documents: getEs alone,
// getWellWorkingCondition with the coordinates last reported in the well's own database.
#include "fieldservice/es_routes.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "db/db.hpp"
#include "db/main_pool.hpp"
#include "db/read_rows.hpp"
#include "fieldservice/es_values.hpp"
#include "fieldservice/sql.hpp"
#include "fieldservice/well_db_name.hpp"
#include "http/router.hpp"
#include "model/engineering_services.hpp"
#include "shared/services.hpp"

namespace vesk::fieldservice {
namespace {

using core::http::Reply;

/// The record of a well: every stored document merged onto one record in the database's order,
/// later documents replacing what they carry. `read` tells whether any row's data was read.
struct MergedRecord {
    model::EngineeringServices es;
    bool read = false;
};

/// Reads and merges the documents of `wellname`; a row whose data cannot be read goes to
/// `unreadable` and is passed over. Throws db::Error when the query fails.
template <class OnUnreadable>
MergedRecord ReadRecord(core::db::Pool& main, const std::string& wellname, OnUnreadable unreadable) {
    MergedRecord out;
    auto rows = main.Query(sql::kEsDocuments, {wellname});
    for (const std::string& data : core::db::ReadRows(rows, core::db::FirstText, std::move(unreadable))) {
        out.read = true;
        model::DecodeInto(out.es, data);
    }
    return out;
}

Reply<model::EngineeringServices> GetEs(core::Services& s, const model::getEsReq& req) {
    const model::page_setting_req ps = s.page_settings.Get(req.opuser);
    if (req.Wellname.empty()) return Reply<model::EngineeringServices>::NoBody();
    MergedRecord record;
    try {
        record = ReadRecord(s.main, req.Wellname, [&s](const core::db::Error& e) { s.console.Println(e.what()); });
    } catch (const core::db::Error& e) {
        s.log.Error("getEs Query Error", e);
        return Reply<model::EngineeringServices>::NoBodyNoEndLine();
    }
    if (!record.read) return Reply<model::EngineeringServices>::NoBody();
    NormalizeEs(record.es, ps);
    return Reply<model::EngineeringServices>::Ok(std::move(record.es));
}

/// Reads the coordinates last reported in the well's own database into the answer. Each pair
/// stays empty when its row cannot be read or its query fails; a failed first query skips the
/// second. The well's pool is closed before returning.
void ReadCoordinates(core::Services& s, const std::string& wellname, model::wellWorkingCondition& out) {
    const WellDbName name = GetWellDBName(s.main, s.log, wellname);
    if (name.err || name.dbname.empty()) return;
    std::unique_ptr<core::db::Pool> well;
    try {
        well = s.wells.Open(name.dbname);
    } catch (const core::db::Error&) {
        return;
    }
    try {
        auto rows = well->Query(sql::LastBaseCoordinates(s.dialect));
        if (rows.Next()) {
            try {
                rows.Text(0);
                rows.Text(1);
                std::string longitude = rows.Text(2);
                std::string latitude = rows.Text(3);
                out.report_longitude = std::move(longitude);
                out.report_latitude = std::move(latitude);
            } catch (const core::db::Error& e) {
                s.log.Error(e.what());
            }
        }
    } catch (const core::db::Error& e) {
        s.log.Error(e.what());
        return;
    }
    try {
        auto rows = well->Query(sql::LastServiceCoordinates(s.dialect));
        if (rows.Next()) {
            try {
                std::string x = rows.Text(0);
                std::string y = rows.Text(1);
                out.report_longitude_x = std::move(x);
                out.report_latitude_y = std::move(y);
            } catch (const core::db::Error& e) {
                s.log.Error(e.what());
            }
        }
    } catch (const core::db::Error& e) {
        s.log.Error(e.what());
    }
}

Reply<model::wellWorkingCondition> GetWellWorkingCondition(core::Services& s,
                                                           const model::getWellWorkingConditionReq& req) {
    const model::page_setting_req ps = s.page_settings.Get(req.opuser);
    MergedRecord record;
    try {
        record = ReadRecord(s.main, req.wellname,
                            core::db::LogAndSkip(s.log, core::Log::Level::kError, "getWellWorkingCondition err:"));
    } catch (const core::db::Error& e) {
        s.console.Println(std::string("Query Error ") + e.what());
        s.log.Error("getWellWorkingCondition err:", e);
        return Reply<model::wellWorkingCondition>::NoBodyNoEndLine();
    }
    if (record.read) NormalizeEs(record.es, ps);
    model::wellWorkingCondition resp;
    resp.es = std::move(record.es);
    ReadCoordinates(s, req.wellname, resp);
    resp.es.Wellname = req.wellname;
    return Reply<model::wellWorkingCondition>::Ok(std::move(resp));
}

}  // namespace

void RegisterEsRoutes(core::http::Router& router, core::Services& s) {
    core::http::JsonOptions<model::getEsReq> es;
    es.lines = core::http::Lines::kStdout;
    router.Json<model::getEsReq>("getEs", [&s](const model::getEsReq& req) { return GetEs(s, req); }, std::move(es));
    core::http::JsonOptions<model::getWellWorkingConditionReq> wwc;
    wwc.lines = core::http::Lines::kStdout;
    router.Json<model::getWellWorkingConditionReq>(
        "getWellWorkingCondition",
        [&s](const model::getWellWorkingConditionReq& req) { return GetWellWorkingCondition(s, req); }, std::move(wwc));
}

}  // namespace vesk::fieldservice
