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
#include "fieldservice/deps.hpp"
#include "fieldservice/es_values.hpp"
#include "fieldservice/sql.hpp"
#include "fieldservice/well_db_name.hpp"
#include "http/router.hpp"
#include "model/engineering_services.hpp"

namespace vesk::fieldservice {
namespace {

using http::Reply;

/// The record of a well: every stored document merged onto one record in the database's order,
/// later documents replacing what they carry. `read` tells whether any row's data was read.
struct MergedRecord {
    model::EngineeringServices es;
    bool read = false;
};

/// Reads and merges the documents of `wellname`; a row whose data cannot be read goes to
/// `unreadable` and is passed over. Throws db::Error when the query fails.
template <class OnUnreadable>
MergedRecord ReadRecord(db::Pool& main, const std::string& wellname, OnUnreadable unreadable) {
    MergedRecord out;
    auto rows = main.Query(sql::kEsDocuments, {wellname});
    for (const std::string& data : db::ReadRows(rows, db::FirstText, std::move(unreadable))) {
        out.read = true;
        model::DecodeInto(out.es, data);
    }
    return out;
}

Reply<model::EngineeringServices> GetEs(const Deps& d, const model::getEsReq& req) {
    const model::page_setting_req ps = d.page_settings.Get(req.opuser);
    if (req.Wellname.empty()) return Reply<model::EngineeringServices>::NoBody();
    MergedRecord record;
    try {
        record = ReadRecord(d.main.pool, req.Wellname, [&d](const db::Error& e) { d.console.Println(e.what()); });
    } catch (const db::Error& e) {
        d.log.Error("getEs Query Error", e);
        return Reply<model::EngineeringServices>::NoBodyNoEndLine();
    }
    if (!record.read) return Reply<model::EngineeringServices>::NoBody();
    NormalizeEs(record.es, ps);
    return Reply<model::EngineeringServices>::Ok(std::move(record.es));
}

/// Reads the coordinates last reported in the well's own database into the answer. Each pair
/// stays empty when its row cannot be read or its query fails; a failed first query skips the
/// second. The well's pool is closed before returning.
void ReadCoordinates(const db::Db& main, const db::WellOpener& wells, base::Log& log, const std::string& wellname,
                     model::wellWorkingCondition& out) {
    const WellDbName name = GetWellDBName(main.pool, log, wellname);
    if (name.err || name.dbname.empty()) return;
    std::unique_ptr<db::Pool> pool;
    try {
        pool = wells.Open(name.dbname);
    } catch (const db::Error&) {
        return;
    }
    // A well's database is on the main database's server, so its statements take the same forms.
    const db::Db well{*pool, main.dialect};
    try {
        auto rows = well.pool.Query(sql::LastBaseCoordinates(well.dialect));
        if (rows.Next()) {
            try {
                rows.Text(0);
                rows.Text(1);
                std::string longitude = rows.Text(2);
                std::string latitude = rows.Text(3);
                out.report_longitude = std::move(longitude);
                out.report_latitude = std::move(latitude);
            } catch (const db::Error& e) {
                log.Error(e.what());
            }
        }
    } catch (const db::Error& e) {
        log.Error(e.what());
        return;
    }
    try {
        auto rows = well.pool.Query(sql::LastServiceCoordinates(well.dialect));
        if (rows.Next()) {
            try {
                std::string x = rows.Text(0);
                std::string y = rows.Text(1);
                out.report_longitude_x = std::move(x);
                out.report_latitude_y = std::move(y);
            } catch (const db::Error& e) {
                log.Error(e.what());
            }
        }
    } catch (const db::Error& e) {
        log.Error(e.what());
    }
}

Reply<model::wellWorkingCondition> GetWellWorkingCondition(const Deps& d,
                                                           const model::getWellWorkingConditionReq& req) {
    const model::page_setting_req ps = d.page_settings.Get(req.opuser);
    MergedRecord record;
    try {
        record = ReadRecord(d.main.pool, req.wellname,
                            db::LogAndSkip(d.log, base::Log::Level::kError, "getWellWorkingCondition err:"));
    } catch (const db::Error& e) {
        d.console.Println(std::string("Query Error ") + e.what());
        d.log.Error("getWellWorkingCondition err:", e);
        return Reply<model::wellWorkingCondition>::NoBodyNoEndLine();
    }
    if (record.read) NormalizeEs(record.es, ps);
    model::wellWorkingCondition resp;
    resp.es = std::move(record.es);
    ReadCoordinates(d.main, d.wells, d.log, req.wellname, resp);
    resp.es.Wellname = req.wellname;
    return Reply<model::wellWorkingCondition>::Ok(std::move(resp));
}

}  // namespace

void RegisterEsRoutes(http::Router& router, const Deps& d) {
    http::JsonOptions<model::getEsReq> es;
    es.lines = http::Lines::kStdout;
    router.Json<model::getEsReq>("getEs", [d](const model::getEsReq& req) { return GetEs(d, req); }, std::move(es));
    http::JsonOptions<model::getWellWorkingConditionReq> wwc;
    wwc.lines = http::Lines::kStdout;
    router.Json<model::getWellWorkingConditionReq>(
        "getWellWorkingCondition",
        [d](const model::getWellWorkingConditionReq& req) { return GetWellWorkingCondition(d, req); }, std::move(wwc));
}

}  // namespace vesk::fieldservice
