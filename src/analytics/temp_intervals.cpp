// getts, getts_details(_en), exportts(_en): how long instruments worked in each temperature interval.
#include <string>
#include <utility>
#include <vector>

#include "analytics/common.hpp"
#include "analytics/csv_export.hpp"
#include "analytics/routes.hpp"
#include "analytics/ts_mh_rules.hpp"
#include "db/count.hpp"
#include "db/exclusion_page.hpp"
#include "model/analytics_ts_mh.hpp"
#include "shared/display.hpp"

namespace vesk::analytics {
namespace {

using base::Lang;
using model::tsData;

// Serves the temperature-interval results in three forms: the distinct combinations of well,
// series and instrument, a page of single intervals, and a CSV export. All three take their
// conditions from TsFilter, so equal filter texts select from the same rows. The combinations are
// read in full and paged in memory, the intervals are paged by ExclusionPage, and the export takes
// every selected row. The intervals and the export show times and temperatures by the user's page
// settings and exist in Chinese and English.
constexpr const char* kTable = "[temp_analysis_result]";

/// One condition of the temperature filter with its bound values.
struct Condition {
    // Must hold as many question marks as `values` has entries, because the texts and values of
    // several conditions are joined in order without a check.
    std::string text;
    db::Params values;
};

/// The temperature filter: the request's texts only as bound values.
std::vector<Condition> TsFilter(const shared::SpeUsers& spe_user, const std::string& opuser,
                                const std::string& wellname, const std::string& series,
                                const std::string& instrument_id) {
    // Each empty request text adds no condition. The well name must match as a whole, while series
    // and instrument match as substrings.
    std::vector<Condition> filter;
    if (!wellname.empty()) filter.push_back({"[wellname] = ?", {wellname}});
    if (!series.empty()) filter.push_back({"[series_num] LIKE ?", {"%" + series + "%"}});
    if (!instrument_id.empty()) filter.push_back({"[instrument_id] LIKE ?", {"%" + instrument_id + "%"}});
    // When CloudAccount gives an account for the user, only the rows of that account are selected;
    // otherwise the filter has no such limit.
    if (const auto cloud = spe_user.CloudAccount(opuser)) filter.push_back({"[ClOUDACCOUNT] = ?", {*cloud}});
    // Added in every case, so the filter is never empty and the statements always have a WHERE
    // clause.
    filter.push_back({"[if_available] <> 1", {}});  // NULL does not qualify either
    return filter;
}

/// " WHERE a AND b ..." with the values appended to `params`.
std::string WhereClause(const std::vector<Condition>& filter, db::Params& params) {
    // For example, well "W1" and series "30" without an account give " WHERE [wellname] = ? AND
    // [series_num] LIKE ? AND [if_available] <> 1" with the values "W1" and "%30%".
    std::string where;
    for (const auto& c : filter) {
        where += where.empty() ? " WHERE " : " AND ";
        where += c.text;
        // Appended in the same pass as the text, so the nth question mark meets the nth value.
        params.insert(params.end(), c.values.begin(), c.values.end());
    }
    return where;
}

// The readers of the three statements below; each throws db::Error when a column is NULL or
// unreadable.

/// A row of GetTs' combinations: well, series and instrument.
tsData ComboFromRow(const db::Rows& rows) {
    tsData combo;
    combo.wellname = rows.Text(0);
    combo.series = rows.Text(1);
    combo.instrument_id = rows.Text(2);
    return combo;
}

/// A row of GetTsDetails' page, as stored.
tsData DetailFromRow(const db::Rows& rows) {
    // Works because both this statement and the export's begin with the same three columns as the
    // combinations.
    tsData r = ComboFromRow(rows);
    r.temp_section = rows.Text(3);
    r.work_time = rows.Text(4);
    r.bt = rows.DateTime(5);
    return r;
}

/// A row of GetTsCsv's statement, as stored.
tsData ExportedFromRow(const db::Rows& rows) {
    tsData r = ComboFromRow(rows);
    r.temp_section = rows.Text(3);
    // The start time is column 4 here, but column 5 in DetailFromRow, so the two readers cannot
    // stand in for each other.
    r.bt = rows.DateTime(4);
    // The export takes the duration as a number of seconds, where the details take the stored text
    // in `work_time`.
    r.wt = rows.Int(5);
    return r;
}

model::GetTsResp GetTs(const shared::SpeUsers& spe_user, db::Pool& main, base::Log& log, const model::GetTsReq& req) {
    model::GetTsResp resp;
    db::Params params;
    // WhereClause fills `params` while this text is built, so the values are complete only after
    // this statement. The count and the page then share both text and values.
    const std::string distinct =
        std::string("SELECT DISTINCT [wellname],[series_num],[instrument_id] FROM ") + kTable +
        WhereClause(TsFilter(spe_user, req.opuser, req.wellname, req.series, req.instrument_id), params);
    // COUNT of a column leaves out the combinations without a well name.
    try {
        // Leaving out NULL well names agrees with the page, as ComboFromRow cannot read such a row
        // and it is skipped there.
        resp.total = db::GetRecordCount(main, "SELECT COUNT(t.wellname) FROM (" + distinct + ") t", params, log);
    } catch (const db::Error&) {
        // Logged by the count: the total stays 0 and the page is read all the same.
    }

    std::vector<tsData> combos;
    try {
        // The order is added here and not in `distinct`, because SQL Server refuses an ORDER BY
        // inside the subquery that the count puts around it.
        auto rows = main.Query(distinct + " ORDER BY [wellname] DESC, [series_num] DESC, [instrument_id] DESC", params);
        // A row that cannot be read takes no position.
        EachRowUntilFailure(rows, ComboFromRow, db::kSkipQuietly,
                            [&](tsData& combo) { combos.push_back(std::move(combo)); });
    } catch (const db::Error& e) {
        log.Error("getTs err:", e.what());
        // The response keeps the total counted above, but carries no data.
        return resp;
    }
    // The page is cut only now, after unreadable rows have dropped out, so they leave no gaps in
    // it.
    resp.data = PageInMemory(std::move(combos), req.index, req.count);
    return resp;
}

model::GetTsResp GetTsDetails(const Deps& d, const model::GetTsReq& req, Lang lang) {
    const std::string label = lang == Lang::kEn ? "getTsDetails_en" : "getTsDetails";
    const auto ps = d.page_settings.Get(req.opuser);
    model::GetTsResp resp;
    db::ExclusionPage page(d.main.dialect, kTable,
                           "[wellname],[series_num],[instrument_id],[temp_section],[work_time],[bt]");
    // The vector is a temporary that lives until the loop ends and is used nowhere else, so its
    // parts can be moved out.
    for (auto& c : TsFilter(d.spe_user, req.opuser, req.wellname, req.series, req.instrument_id)) {
        page.Where(std::move(c.text), std::move(c.values));
    }
    try {
        resp.total = page.Count(d.main.pool, d.log);
    } catch (const db::Error&) {
        // Logged by the count: the total stays 0 and the page is read all the same.
    }

    // Gathered apart from the response, so a db::Error caught below leaves `data` unset even when
    // some rows were already converted.
    std::vector<tsData> records;
    try {
        auto rows = page.Page(d.main.pool, req.index, req.count);
        EachRowUntilFailure(rows, DetailFromRow, db::kSkipQuietly, [&](tsData& r) {
            // Only the English route rewrites the duration; the Chinese one shows the text as
            // stored.
            if (lang == Lang::kEn) r.work_time = EnglishDuration(std::move(r.work_time));
            r.bt = shared::DoTimeByPs(d.lookup, r.bt, ps);
            // Depends on the same `r2` setting that picks the unit in the export's header.
            r.temp_section = ConvertTempSection(r.temp_section, ps.r2);
            records.push_back(std::move(r));
        });
    } catch (const db::Error& e) {
        d.log.Error(label + " err:", e.what());
        return resp;
    }
    if (!records.empty()) resp.data = std::move(records);
    return resp;
}

http::Reply<model::MhExportResp> GetTsCsv(const Deps& d, const model::TsExportReq& req, const http::CallContext& ctx,
                                          Lang lang) {
    const bool en = lang == Lang::kEn;
    const auto ps = d.page_settings.Get(req.opuser);
    return CreateFirstCsv(d.downloads, d.console, d.log, ctx, en ? "getTsCsv_en" : "getTsCsv", [&](CsvTable& table) {
        // `r2` decides both the unit named in the header and the conversion of each interval
        // below, so the two must change together or the figures would stand under the wrong unit.
        const bool fahrenheit = ps.r2 == "2";
        table.header = en ? std::vector<std::string>{"Well Name",
                                                     "Instrument Series No.",
                                                     "Instrument Serial No.",
                                                     fahrenheit ? "Temperature Interval(℉)" : "Temperature Interval(℃)",
                                                     "Start time",
                                                     "Working time(s)"}
                          : std::vector<std::string>{"井名称",   "仪器系列号",
                                                     "仪器编码", fahrenheit ? "温度区间(℉)" : "温度区间(℃)",
                                                     "开始时间", "工作时长(s)"};
        db::Params params;
        // The column order must match ExportedFromRow, which reads by position. Ordering by ID
        // gives the file a fixed row order.
        const std::string statement =
            std::string("SELECT [wellname],[series_num],[instrument_id],[temp_section],[bt],[seconds] FROM ") + kTable +
            WhereClause(TsFilter(d.spe_user, req.opuser, req.wellname, req.series, req.instrument_id), params) +
            " ORDER BY [ID]";
        std::vector<tsData> records;  // all held until the query is done
        try {
            auto rows = d.main.pool.Query(statement, params);
            EachRowUntilFailure(rows, ExportedFromRow, db::kSkipQuietly,
                                [&](tsData& r) { records.push_back(std::move(r)); });
        } catch (const db::Error& e) {
            d.log.Error("export tmp db query err:", e.what());
            // The header is already set, so the table is left with no data rows.
            return;
        }
        for (const auto& r : records) {
            // Same order as the header: well, series, instrument, interval, start time, seconds.
            const std::string fields[] = {r.wellname,
                                          r.series,
                                          r.instrument_id,
                                          ConvertTempSection(r.temp_section, ps.r2),
                                          shared::DoTimeByPs(d.lookup, r.bt, ps),
                                          std::to_string(r.wt)};
            table.Add(fields);
        }
    });
}

}  // namespace

void RegisterTempIntervalRoutes(http::Router& router, const Deps& d) {
    using http::CallContext;
    using http::JsonOptions;
    using http::Lines;
    router.Json<model::GetTsReq>(
        "getts", [d](const model::GetTsReq& req) { return GetTs(d.spe_user, d.main.pool, d.log, req); },
        JsonOptions<model::GetTsReq>{Lines::kStdout, "getTs", {}});
    // Chinese gets the plain paths and English the same ones with "_en". getts stays outside the
    // loop, as its rows hold no text that depends on the language. The handlers capture `lang` by
    // value because they outlive the loop variable.
    for (const Lang lang : {Lang::kZh, Lang::kEn}) {
        const std::string suffix = lang == Lang::kEn ? "_en" : "";
        router.Json<model::GetTsReq>(
            "getts_details" + suffix, [d, lang](const model::GetTsReq& req) { return GetTsDetails(d, req, lang); },
            JsonOptions<model::GetTsReq>{Lines::kStdout, "getTsDetails" + suffix, {}});
        router.Json<model::TsExportReq>(
            "exportts" + suffix,
            [d, lang](const model::TsExportReq& req, const CallContext& ctx) { return GetTsCsv(d, req, ctx, lang); },
            JsonOptions<model::TsExportReq>{Lines::kStdout, "getTsCsv" + suffix, {}});
    }
}

}  // namespace vesk::analytics
