/*
 * Reads one well's data for the personnel report. Base information comes from the main database
 * alone; state periods and pump events take two steps, as the main register first gives the name
 * of the well's own database and a pool opened for that name then runs the statement. Row readers
 * keep the values as stored, and the public functions afterwards turn times and codes into display
 * form. A row that cannot be read is logged and skipped, while an error of these report statements
 * is caught without a log line.
 */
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
std::unique_ptr<db::Pool> OpenWell(db::Pool& main, const db::WellOpener& wells, base::Log& log,
                                   std::string_view wellname, const char* db_err) {
    const WellDbName name = GetWellDBName(main, log, wellname);
    // A failed lookup and an unknown well both end in null, but only the failure is logged: an
    // unknown well has no `err`, just an empty name.
    if (name.err) {
        log.Error(db_err, *name.err);
        return nullptr;
    }
    if (name.dbname.empty()) return nullptr;
    try {
        return wells.Open(name.dbname);
    } catch (const db::Error&) {
        return nullptr;
    }
}

/// The upload site and account of a register row (sql::BaseInfo).
struct Upload {
    std::string ip;
    std::string account;
};
Upload UploadFromRow(const db::Rows& rows) { return {rows.Text(0), rows.Text(1)}; }

/// A crew state period (sql::kStatePeriods), times as stored.
model::Srr_state StateFromRow(const db::Rows& rows) {
    model::Srr_state row;
    row.servicer = rows.Text(0);
    row.state = rows.Text(1);
    row.drilling_time = rows.Text(2);
    row.bt = rows.DateTime(3);
    row.et = rows.DateTime(4);
    return row;
}

/// A pump event (sql::kPumpEvents): its time as stored and its state code in `ename`.
model::Srr_event EventFromRow(const db::Rows& rows) {
    model::Srr_event row;
    row.bt = rows.DateTime(0);
    row.ename = rows.Text(1);
    return row;
}

// Turns a stored pump code into the report's wording: "1" in English gives "pump on". A code other
// than "0" and "1" is returned unchanged, so it still shows up in the report.
std::string EventName(const std::string& state, base::Lang lang) {
    if (state == "0") return lang == base::Lang::kEn ? "stop pump" : "停泵";
    if (state == "1") return lang == base::Lang::kEn ? "pump on" : "开泵";
    return state;
}

}  // namespace

model::get_srr_base_resp GetSrrBaseinfo(const db::Db& main, base::Log& log, base::Console& console,
                                        std::string_view ip_region, std::string_view wellname) {
    model::get_srr_base_resp resp;
    try {
        auto rows = main.pool.Query(sql::BaseInfo(main.dialect), {std::string(wellname)});
        for (auto& upload :
             db::ReadRows(rows, UploadFromRow,
                          db::LogAndSkip(log, base::Log::Level::kError, "get_srr_baseinfo scan upload err:%s"))) {
            // Each row overwrites the one before, so the row with the highest ID wins; this relies
            // on the statement's order by ID.
            resp.Ip = std::move(upload.ip);
            resp.Uploadname = std::move(upload.account);
        }
    } catch (const db::Error&) {
        // The members stay as read so far; nothing is logged.
    }
    // Set after the try block, so the name is filled in even when the query failed.
    resp.Wellname = std::string(wellname);
    // With "host:9000", find gives 4 and substr keeps "host". Without a colon find gives npos, and
    // substr then takes the whole text.
    if (!resp.Ip.empty()) resp.Location = GetLocationFromip(ip_region, console, resp.Ip.substr(0, resp.Ip.find(':')));
    return resp;
}

std::string GetLocationFromip(std::string_view ip_region, base::Console& console, std::string_view ip) {
    // Held in an optional so that it can be built inside its own try block and still be used after
    // it; each failure thus prints its own message.
    std::optional<base::IpRegionSearcher> searcher;
    try {
        searcher.emplace(ip_region);
    } catch (const base::IpRegionError& e) {
        console.Print("failed to create searcher: " + std::string(e.what()) + "\n");
        return {};
    }
    try {
        return searcher->Search(ip);
    } catch (const base::IpRegionError& e) {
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
        for (auto& row :
             db::ReadRows(rows, StateFromRow,
                          db::LogAndSkip(d.log, base::Log::Level::kError, "get_srr_state_info scan upload err:%s"))) {
            // The rows are already sorted by the statement on the stored times, so changing the
            // text here cannot disturb their order.
            row.bt = shared::ShownTime(d.lookup, row.bt, ps);
            row.et = shared::ShownTime(d.lookup, row.et, ps);
            // Run number "0" is shown as an empty cell.
            if (row.drilling_time == "0") row.drilling_time.clear();
            out.push_back(std::move(row));
        }
    } catch (const db::Error&) {
        // Rows collected before the error are dropped, unlike in GetSrrBaseinfo, which keeps what
        // it has read.
        return std::nullopt;
    }
    if (out.empty()) return std::nullopt;
    return out;
}

model::List<model::Srr_event> GetSrrEventInfo(const Deps& d, std::string_view user, std::string_view wellname,
                                              base::Lang lang) {
    const bool en = lang == base::Lang::kEn;
    const ReaderTexts texts =
        en ? ReaderTexts{"get_srr_event_info_en get db err:%s", "get_srr_event_info_en scan upload err:%s"}
           : ReaderTexts{"get_srr_event_info get db err:%s", "get_srr_event_info scan upload err:%s"};
    const model::page_setting_req ps = d.page_settings.Get(user);
    const auto pool = OpenWell(d.main.pool, d.wells, d.log, wellname, texts.db_err);
    if (!pool) return std::nullopt;
    std::vector<model::Srr_event> out;
    try {
        auto rows = pool->Query(sql::kPumpEvents);
        for (auto& row :
             db::ReadRows(rows, EventFromRow, db::LogAndSkip(d.log, base::Log::Level::kError, texts.scan_err))) {
            // Converted before the row is stored, because the next row copies this `bt` as its
            // `et` and must not convert it again. With events at 10:00 and 09:00, the 10:00 row
            // comes first and gets no end, then the 09:00 row ends at 10:00.
            row.bt = shared::ShownTime(d.lookup, row.bt, ps);
            row.ename = EventName(row.ename, lang);
            // The next newer event is the row kept before this one.
            if (!out.empty()) row.et = out.back().bt;
            out.push_back(std::move(row));
        }
    } catch (const db::Error&) {
        return std::nullopt;
    }
    if (out.empty()) return std::nullopt;
    return out;
}

}  // namespace vesk::fieldservice
