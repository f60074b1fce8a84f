// The online wells page: the wells the register marks online, paged in memory, with the
// live-data and engineering-service flags found out for the rows of the page.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/dialect.hpp"
#include "db/main_pool.hpp"
#include "db/read_rows.hpp"
#include "http/router.hpp"
#include "model/json.hpp"
#include "model/well_register.hpp"
#include "shared/display.hpp"
#include "wells/deps.hpp"
#include "wells/register_routes.hpp"
#include "wells/register_sql.hpp"
#include "wells/register_text.hpp"

namespace vesk::wells {
namespace {

using base::Lang;

/// The one member of an engineering-service record this page reads: its service personnel.
struct ServicePersonnel {
    std::string OpUser;
    static constexpr auto kJson = std::make_tuple(model::json::F("OpUser", &ServicePersonnel::OpUser));
};

/// get_rt_flag: the well's own database already holds decoded measurements.
bool LiveDataFlag(const db::WellOpener& wells, const model::wellData& row) {
    std::unique_ptr<db::Pool> pool;
    try {
        pool = wells.Open(row.wellName);
    } catch (const db::Error&) {
        return false;
    }
    bool found = false;
    try {
        auto rows = pool->Query(sql::kDecodedCount);
        while (rows.Next()) {
            try {
                if (rows.Int(0) > 0) found = true;
            } catch (const db::Error&) {
            }
        }
    } catch (const db::Error&) {
    }
    return found;
}

/// get_es_flag: an engineering-service record of the well names its service personnel.
bool ServiceFlag(db::Pool& main, const model::wellData& row) {
    std::vector<std::string> documents;
    try {
        auto rows = main.Query(sql::kServiceRecords, {row.wellNameSource});
        while (rows.Next()) {
            if (auto data = rows.TextOrNull(0)) documents.push_back(std::move(*data));
        }
    } catch (const db::Error&) {
    }
    bool served = false;
    for (const auto& doc : documents) {
        if (!model::Decode<ServicePersonnel>(doc).OpUser.empty()) served = true;
    }
    return served;
}

/// One register row as read, before the page is cut.
struct OnlineRow {
    std::int64_t id = 0;
    std::string name_source;
    std::string db_name;
    std::string created;
    std::string ip;
    std::string op;
};

/// The register columns of the online wells and their reader.
constexpr const char* kOnlineColumns =
    "[ID],[WELLNameSource],[WELLName],[stats],[CreateTableTime],COALESCE([IPADDR],''),COALESCE([Operator],'')";
OnlineRow OnlineRowFromRow(const db::Rows& rows) {
    OnlineRow r;
    r.id = rows.Int(0);
    r.name_source = rows.Text(1);
    r.db_name = rows.Text(2);
    rows.Int(3);  // read, so that a NULL state leaves the row out
    r.created = rows.DateTime(4);
    r.ip = rows.Text(5);
    r.op = rows.Text(6);
    return r;
}

std::optional<model::GetWellDataResp> OnlineWells(const Deps& d, const model::GetWellData& req, Lang lang) {
    const auto ps = d.page_settings.Get(req.opuser);

    std::string sql =
        std::string("select ") + kOnlineColumns + " from " + d.main.dialect.RegisterTable() + " where [stats]=1";
    db::Params params;
    if (!req.id.empty()) {
        sql += " and [WELLNameSource] like ?";
        params.emplace_back("%" + req.id + "%");
    }
    if (const auto cloud = d.spe_user.CloudAccount(req.opuser)) {
        sql += " and [ClOUDACCOUNT]=?";
        params.emplace_back(*cloud);
    }
    sql += " order by [CreateTableTime] desc,[ID] desc";

    // The register is read whole before the flags are found out, so one request never holds two
    // connections of the main pool.
    std::vector<OnlineRow> read;
    try {
        auto rows = d.main.pool.QueryAll(sql, params);
        try {
            const auto skip_printed = [&d](const db::Error& e) { d.console.Println(e.what()); };
            for (OnlineRow& r : db::ReadRows(rows, OnlineRowFromRow, skip_printed)) read.push_back(std::move(r));
        } catch (const db::Error& e) {
            d.console.Println(e.what());
        }
    } catch (const db::Error& e) {
        d.console.Println(std::string("Query Error ") + e.what());
        return std::nullopt;
    }

    model::GetWellDataResp resp;
    resp.total = static_cast<std::int64_t>(read.size());
    const std::int64_t first = (static_cast<std::int64_t>(req.index) - 1) * req.count;
    const std::int64_t end = static_cast<std::int64_t>(req.index) * req.count;
    for (std::int64_t n = 0; n < resp.total; ++n) {
        if (n < first || n >= end) continue;
        const auto& r = read[static_cast<std::size_t>(n)];
        model::wellData w;
        w.welltime = shared::DoTimeByPs(d.lookup, shared::NormalizeTime(r.created), ps);
        w.wellstate = lang == Lang::kEn ? "online" : "在线";
        w.welloperator = detail::TrimBlanks(r.op);
        w.wellID = r.id;
        w.wellNameSource = r.name_source;
        w.wellName = r.db_name;
        w.wellip = r.ip;
        w.rt_flag = LiveDataFlag(d.wells, w);
        w.es_flag = ServiceFlag(d.main.pool, w);
        if (!resp.data) resp.data.emplace();
        resp.data->push_back(std::move(w));
    }
    return resp;
}

}  // namespace

void RegisterOnlineWellRoutes(http::Router& router, const Deps& d) {
    router.Json<model::GetWellData>("getWell",
                                    [d](const auto& req) { return detail::ListReply(OnlineWells(d, req, Lang::kZh)); });
    router.Json<model::GetWellData>("getWell_en",
                                    [d](const auto& req) { return detail::ListReply(OnlineWells(d, req, Lang::kEn)); });
}

}  // namespace vesk::wells
