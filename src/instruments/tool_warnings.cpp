// A well's instrument warnings (get_tool_warning, get_tool_warning_en) and the repair records of
// the instruments that worked in it.
#include "instruments/tool_warnings.hpp"

#include <string>
#include <utility>
#include <vector>

#include "db/read_rows.hpp"
#include "http/router.hpp"
#include "instruments/lcm_records.hpp"
#include "instruments/routes.hpp"
#include "instruments/sql.hpp"
#include "instruments/warning_text.hpp"
#include "shared/display.hpp"

namespace vesk::instruments {
namespace {

/// A warning of sql::kToolWarnings or sql::kToolWarningsEn as stored.
model::Tool_warning WarningFromRow(const db::Rows& rows) {
    model::Tool_warning w;
    // Read by position: both warning statements select time, level and text in this order, so one
    // reader serves either language. A changed column order in one must be made in the other and
    // here.
    w.Time = rows.DateTime(0);
    w.Err_level = rows.Text(1);
    w.Context = rows.Text(2);
    return w;
}

// Shared by both languages: `statement` picks the text column, while `reader` only labels the log
// line of a row that cannot be read.
std::vector<model::Tool_warning> ReadWarnings(const Deps& d, const char* reader, const char* statement,
                                              const std::string& user, const std::string& wellname) {
    // Fetched once for the whole list and outside the try, so a db::Error raised here would reach
    // the caller instead of ending as an empty list.
    const model::page_setting_req ps = d.page_settings.Get(user);
    std::vector<model::Tool_warning> list;
    try {
        auto rows = d.main.pool.Query(statement, {wellname});
        for (auto& w : db::ReadRows(
                 rows, WarningFromRow,
                 db::LogAndSkip(d.log, base::Log::Level::kError, std::string(reader) + " scan upload err:%s"))) {
            w.Time = shared::ShownTime(d.lookup, w.Time, ps);
            // With r2 "2", a stored "T=100(℃)" is shown as "T=212.00(℉)"; a text without "=" or
            // "(" comes back unchanged.
            w.Context = ShowWarningText(std::move(w.Context), ps);
            list.push_back(std::move(w));
        }
    } catch (const db::Error&) {
        // A failed query answers no warning, silently.
    }
    return list;
}

}  // namespace

std::vector<model::Tool_warning> GetToolWarningInfo(const Deps& d, const std::string& user,
                                                    const std::string& wellname) {
    return ReadWarnings(d, "get_tool_warning_info", sql::kToolWarnings, user, wellname);
}

std::vector<model::Tool_warning> GetToolWarningInfoEn(const Deps& d, const std::string& user,
                                                      const std::string& wellname) {
    return ReadWarnings(d, "get_tool_warning_info_en", sql::kToolWarningsEn, user, wellname);
}

std::vector<model::GetLcmRespData> GetToolLcmFromWell(const Deps& d, const std::string& opuser,
                                                      const std::string& wellname) {
    const model::page_setting_req ps = d.page_settings.Get(opuser);
    // One clock reading serves all rows, so the records of one answer are measured against the
    // same instant.
    const base::SysTime now = d.clock.Now();
    std::vector<model::GetLcmRespData> records;
    try {
        auto rows = d.main.pool.Query(sql::kWellInstrumentRepairs, {wellname});
        // Adapts ReadRepairRecord to the one-argument reader that ReadRows takes. It depends on
        // the statement keeping the column order of lcm_sql::kRepairColumns.
        const auto read = [&d, &ps, now](const db::Rows& r) { return ReadRepairRecord(r, d.lookup, ps, now); };
        for (auto& record : db::ReadRows(
                 rows, read, db::LogAndSkip(d.log, base::Log::Level::kError, "get_tool_lcm_from_well scan Error"))) {
            // The shared reader needs these columns in the row, but this list leaves them out.
            // Afterwards only the order of the records keeps those of one instrument together.
            record.id.clear();
            record.series.clear();
            record.instrument_id.clear();
            records.push_back(std::move(record));
        }
    } catch (const db::Error&) {
        // Drops whatever was gathered before the error, whereas ReadWarnings returns its list as
        // it stands.
        return {};  // no instrument can be told: no records, silently
    }
    return records;
}

void RegisterToolWarningRoutes(http::Router& router, const Deps& d) {
    // The handler holds its own copy of `d`, so it does not depend on the caller's object after
    // registration. Both routes decode the same request record; the route name alone chooses the
    // language.
    router.Json<model::get_tool_warning_req>("get_tool_warning", [d](const model::get_tool_warning_req& req) {
        return model::get_tool_warning_resp{GetToolWarningInfo(d, req.OpUser, req.Wellname)};
    });
    router.Json<model::get_tool_warning_req>("get_tool_warning_en", [d](const model::get_tool_warning_req& req) {
        return model::get_tool_warning_resp{GetToolWarningInfoEn(d, req.OpUser, req.Wellname)};
    });
}

}  // namespace vesk::instruments
