#include "fieldservice/srr_data.hpp"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/ipregion.hpp"
#include "db/db.hpp"
#include "db/main_pool.hpp"
#include "db/read_rows.hpp"
#include "fieldservice/deps.hpp"
#include "fieldservice/sql.hpp"
#include "fieldservice/well_db_name.hpp"
#include "shared/display.hpp"

namespace vesk::fieldservice {
namespace {

/// The log texts of one reader of a well's records.
struct ReaderTexts {
    const char* db_err;    ///< the database name lookup failed
    const char* scan_err;  ///< a row cannot be read
};

/// Opens the pool of the well named `wellname`: null for an unknown well, a failed lookup (logged
/// with `db_err`) or a pool that cannot be made.
std::unique_ptr<core::db::Pool> OpenWell(core::db::Pool& main, const core::db::WellOpener& wells, core::Log& log,
                                         std::string_view wellname, const char* db_err) {
    const WellDbName name = GetWellDBName(main, log, wellname);
    if (name.err) {
        log.Error(db_err, *name.err);
        return nullptr;
    }
    if (name.dbname.empty()) return nullptr;
    try {
        return wells.Open(name.dbname);
    } catch (const core::db::Error&) {
        return nullptr;
    }
}

/// The upload site and account of a register row (sql::BaseInfo).
struct Upload {
    std::string ip;
    std::string account;
};
Upload UploadFromRow(const core::db::Rows& rows) { return {rows.Text(0), rows.Text(1)}; }

/// A crew state period (sql::kStatePeriods), times as stored.
model::Srr_state StateFromRow(const core::db::Rows& rows) {
    model::Srr_state row;
    row.servicer = rows.Text(0);
    row.state = rows.Text(1);
    row.drilling_time = rows.Text(2);
    row.bt = rows.DateTime(3);
    row.et = rows.DateTime(4);
    return row;
}

/// A pump event (sql::kPumpEvents): its time as stored and its state code in `ename`.
model::Srr_event EventFromRow(const core::db::Rows& rows) {
    model::Srr_event row;
    row.bt = rows.DateTime(0);
    row.ename = rows.Text(1);
    return row;
}

std::string EventName(const std::string& state, core::Lang lang) {
    if (state == "0") return lang == core::Lang::kEn ? "stop pump" : "停泵";
    if (state == "1") return lang == core::Lang::kEn ? "pump on" : "开泵";
    return state;
}

}  // namespace

model::get_srr_base_resp GetSrrBaseinfo(const core::db::Db& main, core::Log& log, core::Console& console,
                                        std::string_view ip_region, std::string_view wellname) {
    model::get_srr_base_resp resp;
    try {
        auto rows = main.pool.Query(sql::BaseInfo(main.dialect), {std::string(wellname)});
        for (auto& upload : core::db::ReadRows(
                 rows, UploadFromRow,
                 core::db::LogAndSkip(log, core::Log::Level::kError, "get_srr_baseinfo scan upload err:%s"))) {
            resp.Ip = std::move(upload.ip);
            resp.Uploadname = std::move(upload.account);
        }
    } catch (const core::db::Error&) {
        // The members stay as read so far; nothing is logged.
    }
    resp.Wellname = std::string(wellname);
    if (!resp.Ip.empty()) resp.Location = GetLocationFromip(ip_region, console, resp.Ip.substr(0, resp.Ip.find(':')));
    return resp;
}

std::string GetLocationFromip(std::string_view ip_region, core::Console& console, std::string_view ip) {
    std::optional<core::IpRegionSearcher> searcher;
    try {
        searcher.emplace(ip_region);
    } catch (const core::IpRegionError& e) {
        console.Print("failed to create searcher: " + std::string(e.what()) + "\n");
        return {};
    }
    try {
        return searcher->Search(ip);
    } catch (const core::IpRegionError& e) {
        console.Print("failed to SearchIP(" + std::string(ip) + "): " + e.what() + "\n");
        return {};
    }
}

model::List<model::Srr_state> GetSrrStateInfo(const Deps& d, std::string_view user, std::string_view wellname) {
    const model::page_setting_req ps = d.page_settings.Get(user);
    const auto pool = OpenWell(d.main.pool, d.wells, d.log, wellname, "get_srr_state_info get db err:%s");
    if (!pool) return std::nullopt;
    std::vector<model::Srr_state> out;
    try {
        auto rows = pool->Query(sql::kStatePeriods);
        for (auto& row : core::db::ReadRows(
                 rows, StateFromRow,
                 core::db::LogAndSkip(d.log, core::Log::Level::kError, "get_srr_state_info scan upload err:%s"))) {
            row.bt = core::ShownTime(d.lookup, row.bt, ps);
            row.et = core::ShownTime(d.lookup, row.et, ps);
            if (row.drilling_time == "0") row.drilling_time.clear();
            out.push_back(std::move(row));
        }
    } catch (const core::db::Error&) {
        return std::nullopt;
    }
    if (out.empty()) return std::nullopt;
    return out;
}

model::List<model::Srr_event> GetSrrEventInfo(const Deps& d, std::string_view user, std::string_view wellname,
                                              core::Lang lang) {
    const bool en = lang == core::Lang::kEn;
    const ReaderTexts texts =
        en ? ReaderTexts{"get_srr_event_info_en get db err:%s", "get_srr_event_info_en scan upload err:%s"}
           : ReaderTexts{"get_srr_event_info get db err:%s", "get_srr_event_info scan upload err:%s"};
    const model::page_setting_req ps = d.page_settings.Get(user);
    const auto pool = OpenWell(d.main.pool, d.wells, d.log, wellname, texts.db_err);
    if (!pool) return std::nullopt;
    std::vector<model::Srr_event> out;
    try {
        auto rows = pool->Query(sql::kPumpEvents);
        for (auto& row : core::db::ReadRows(rows, EventFromRow,
                                            core::db::LogAndSkip(d.log, core::Log::Level::kError, texts.scan_err))) {
            row.bt = core::ShownTime(d.lookup, row.bt, ps);
            row.ename = EventName(row.ename, lang);
            // The next newer event is the row kept before this one.
            if (!out.empty()) row.et = out.back().bt;
            out.push_back(std::move(row));
        }
    } catch (const core::db::Error&) {
        return std::nullopt;
    }
    if (out.empty()) return std::nullopt;
    return out;
}

}  // namespace vesk::fieldservice
