#include "fieldservice/srr_data.hpp"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/ipregion.hpp"
#include "db/db.hpp"
#include "db/main_pool.hpp"
#include "fieldservice/sql.hpp"
#include "fieldservice/well_db_name.hpp"
#include "shared/display.hpp"
#include "shared/services.hpp"

namespace vesk::fieldservice {
namespace {

/// A stored time of 19 characters or more, normalised and written in the user's date form;
/// a shorter text as it is.
std::string ShownTime(const core::Services& s, const std::string& t, const model::page_setting_req& ps) {
    if (t.size() < 19) return t;
    return core::DoTimeByPs(s.lookup, core::NormalizeTime(t), ps);
}

/// The log texts of one reader of a well's records.
struct ReaderTexts {
    const char* db_err;    ///< the database name lookup failed
    const char* scan_err;  ///< a row cannot be read
};

/// Opens the pool of the well named `wellname`: null for an unknown well, a failed lookup (logged
/// with `db_err`) or a pool that cannot be made.
std::unique_ptr<core::db::Pool> OpenWell(core::Services& s, std::string_view wellname, const char* db_err) {
    const WellDbName name = GetWellDBName(s, wellname);
    if (name.err) {
        s.log.Error(db_err, *name.err);
        return nullptr;
    }
    if (name.dbname.empty()) return nullptr;
    return core::db::GetOdbcConn(s.settings, s.log, name.dbname);
}

std::string EventName(const std::string& state, core::Lang lang) {
    if (state == "0") return lang == core::Lang::kEn ? "stop pump" : "停泵";
    if (state == "1") return lang == core::Lang::kEn ? "pump on" : "开泵";
    return state;
}

}  // namespace

model::get_srr_base_resp GetSrrBaseinfo(core::Services& s, std::string_view wellname) {
    model::get_srr_base_resp resp;
    try {
        auto rows = s.main.Query(sql::BaseInfo(s.dialect), {std::string(wellname)});
        while (rows.Next()) {
            try {
                std::string ip = rows.Text(0);
                std::string account = rows.Text(1);
                resp.Ip = std::move(ip);
                resp.Uploadname = std::move(account);
            } catch (const core::db::Error& e) {
                s.log.Error("get_srr_baseinfo scan upload err:%s", e);
            }
        }
    } catch (const core::db::Error&) {
        // The members stay as read so far; nothing is logged.
    }
    resp.Wellname = std::string(wellname);
    if (!resp.Ip.empty()) resp.Location = GetLocationFromip(s, resp.Ip.substr(0, resp.Ip.find(':')));
    return resp;
}

std::string GetLocationFromip(core::Services& s, std::string_view ip) {
    std::optional<core::IpRegionSearcher> searcher;
    try {
        searcher.emplace(s.ip_region);
    } catch (const core::IpRegionError& e) {
        s.console.Print("failed to create searcher: " + std::string(e.what()) + "\n");
        return {};
    }
    try {
        return searcher->Search(ip);
    } catch (const core::IpRegionError& e) {
        s.console.Print("failed to SearchIP(" + std::string(ip) + "): " + e.what() + "\n");
        return {};
    }
}

model::List<model::Srr_state> GetSrrStateInfo(core::Services& s, std::string_view user, std::string_view wellname) {
    const model::page_setting_req ps = s.page_settings.Get(user);
    const auto pool = OpenWell(s, wellname, "get_srr_state_info get db err:%s");
    if (!pool) return std::nullopt;
    std::vector<model::Srr_state> out;
    try {
        auto rows = pool->Query(sql::kStatePeriods);
        while (rows.Next()) {
            model::Srr_state row;
            try {
                row.servicer = rows.Text(0);
                row.state = rows.Text(1);
                row.drilling_time = rows.Text(2);
                row.bt = rows.DateTime(3);
                row.et = rows.DateTime(4);
            } catch (const core::db::Error& e) {
                s.log.Error("get_srr_state_info scan upload err:%s", e);
                continue;
            }
            row.bt = ShownTime(s, row.bt, ps);
            row.et = ShownTime(s, row.et, ps);
            if (row.drilling_time == "0") row.drilling_time.clear();
            out.push_back(std::move(row));
        }
    } catch (const core::db::Error&) {
        return std::nullopt;
    }
    if (out.empty()) return std::nullopt;
    return out;
}

model::List<model::Srr_event> GetSrrEventInfo(core::Services& s, std::string_view user, std::string_view wellname,
                                              core::Lang lang) {
    const bool en = lang == core::Lang::kEn;
    const ReaderTexts texts =
        en ? ReaderTexts{"get_srr_event_info_en get db err:%s", "get_srr_event_info_en scan upload err:%s"}
           : ReaderTexts{"get_srr_event_info get db err:%s", "get_srr_event_info scan upload err:%s"};
    const model::page_setting_req ps = s.page_settings.Get(user);
    const auto pool = OpenWell(s, wellname, texts.db_err);
    if (!pool) return std::nullopt;
    std::vector<model::Srr_event> out;
    try {
        auto rows = pool->Query(sql::kPumpEvents);
        while (rows.Next()) {
            model::Srr_event row;
            try {
                row.bt = rows.DateTime(0);
                row.ename = rows.Text(1);
            } catch (const core::db::Error& e) {
                s.log.Error(texts.scan_err, e);
                continue;
            }
            row.bt = ShownTime(s, row.bt, ps);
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
