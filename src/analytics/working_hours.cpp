// getMh(_en), getMhCsv(_en): the working hours of every well the analysis job has evaluated.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analytics/common.hpp"
#include "analytics/csv_export.hpp"
#include "analytics/routes.hpp"
#include "analytics/ts_mh_rules.hpp"
#include "model/analytics_ts_mh.hpp"
#include "shared/display.hpp"

namespace vesk::analytics {
namespace {

using base::Lang;
using model::GetMhRespData;

/// What the page and the export select by.
struct MhFilter {
    // The text members refer to strings of the request, so a filter must not outlive the request
    // it was built from.
    const std::string& opuser;
    const std::string& name;  ///< part of the well name
    const std::string& begin;
    const std::string& end;
    bool if_all;
    bool checked;
};

/// The selection statement and its bound values.
std::pair<std::string, db::Params> MhSelect(const shared::SpeUsers& spe_user, const MhFilter& f) {
    // The column order is a contract with WellHoursFromRow, which reads by position. A row whose
    // if_available is NULL fails the comparison and is left out too.
    std::string statement =
        "SELECT [wellname],[welloper],[wellCreateTime],[wellBeginTime],[wellEndTime],[wellWorkTime],[state] "
        "FROM [analysis_result_mh] WHERE [if_available] <> 1";
    db::Params params;
    // Each condition adds its placeholder and its value together, because values are bound by
    // position. A name "A1" with both times set binds "%A1%", the begin time and the end time, in
    // that order.
    if (!f.name.empty()) {
        statement += " AND [wellname] LIKE ?";
        params.emplace_back("%" + f.name + "%");
    }
    // Either bound brings in both, each compared as the request gives it (an empty one included),
    // so a request with only a begin time lists nothing.
    if (!f.begin.empty() || !f.end.empty()) {
        // Both comparisons are strict, so a well that starts exactly at the begin time or ends
        // exactly at the end time is not listed.
        statement += " AND [wellBeginTime] > ? AND [wellEndTime] < ?";
        params.emplace_back(f.begin);
        params.emplace_back(f.end);
    }
    // Without if_all, only wells that have both a start time and an operator are kept.
    if (!f.if_all) statement += " AND [wellBeginTime] <> '' AND [welloper] <> ''";
    if (f.checked) statement += " AND [service_type] = 1";
    // A user for whom CloudAccount returns nothing gets no account condition and so selects from
    // all accounts.
    if (const auto cloud = spe_user.CloudAccount(f.opuser)) {
        statement += " AND [ClOUDACCOUNT] = ?";
        params.emplace_back(*cloud);
    }
    // The ID settles ties between equal creation times. GetMh runs the query anew for each page,
    // so an unsettled order could repeat or drop wells between pages.
    statement += " ORDER BY [wellCreateTime] DESC, [ID] DESC";
    return {std::move(statement), std::move(params)};
}

/// Reads a row of MhSelect's statement as stored. Throws db::Error when a column is NULL or
/// unreadable.
GetMhRespData WellHoursFromRow(const db::Rows& rows) {
    // The indexes follow the SELECT list of MhSelect; a column added or moved there must be
    // changed here as well.
    GetMhRespData w;
    w.wellname = rows.Text(0);
    w.welloper = rows.Text(1);
    w.wellCreateTime = rows.Text(2);
    w.wellBeginTime = rows.Text(3);
    w.wellEndTime = rows.Text(4);
    w.wellWorkTime = rows.Text(5);
    w.state = rows.Text(6);
    return w;
}

/// The selected wells in order, their times in the user's form and, for English, the working time
/// in English words (`page`: the page's form, else the file's). nullopt when the query fails.
std::optional<std::vector<GetMhRespData>> SelectWells(const Deps& d, const MhFilter& f, const std::string& label,
                                                      Lang lang, bool page) {
    const auto ps = d.page_settings.Get(f.opuser);
    // The statement is built outside the try block so that the error handler can still log it.
    const auto [statement, params] = MhSelect(d.spe_user, f);
    std::vector<GetMhRespData> wells;
    try {
        auto rows = d.main.pool.Query(statement, params);
        const auto log_row = db::LogAndSkip(d.log, base::Log::Level::kError, label + " scan err:");
        EachRowUntilFailure(rows, WellHoursFromRow, log_row, [&](GetMhRespData& w) {
            // The query has already sorted by the stored times, so rewriting them into the user's
            // form does not affect the order.
            w.wellCreateTime = shared::DoTimeByPs(d.lookup, w.wellCreateTime, ps);
            w.wellBeginTime = shared::DoTimeByPs(d.lookup, w.wellBeginTime, ps);
            w.wellEndTime = shared::DoTimeByPs(d.lookup, w.wellEndTime, ps);
            // Chinese keeps the stored words. For English, "3天5小时" becomes "3d 5hrs" on the page
            // and "3d5hrs" in the file.
            if (lang == Lang::kEn) w.wellWorkTime = EnglishWorkTime(std::move(w.wellWorkTime), page);
            wells.push_back(std::move(w));
        });
    } catch (const db::Error& e) {
        d.log.Error(label + " query:", statement, " err:", e.what());
        // Callers can tell this from an empty vector, which means that the query ran but yielded
        // no wells.
        return std::nullopt;
    }
    return wells;
}

// Loads the whole selection and cuts the requested page out of it in memory, so the total counts
// all selected wells and not just those on the page.
model::GetMhResp GetMh(const Deps& d, const model::GetMhReq& req, Lang lang) {
    const std::string label = lang == Lang::kEn ? "getMh_en" : "getMh";
    model::GetMhResp resp;
    auto wells =
        SelectWells(d, {req.opuser, req.id, req.beginTime, req.endTime, req.if_all, req.checked}, label, lang, true);
    // A failed query is answered with a default-constructed response; the error has already been
    // logged by SelectWells.
    if (!wells) return resp;
    // The size must be read before the next statement moves the vector away.
    resp.total = static_cast<std::int32_t>(wells->size());
    // When PageInMemory yields no page, data keeps its default while total still reports the full
    // count.
    if (auto page = PageInMemory(std::move(*wells), req.index, req.count)) resp.data = std::move(*page);
    return resp;
}

http::Reply<model::MhExportResp> GetMhCsv(const Deps& d, const model::MhExportReq& req, const http::CallContext& ctx,
                                          Lang lang) {
    const std::string label = lang == Lang::kEn ? "getMhCsv_en" : "getMhCsv";
    // The callback fills the table from the same selection as the page, but without paging and
    // with the file's form of the working time.
    return CreateFirstCsv(d.downloads, d.console, d.log, ctx, label, [&](CsvTable& table) {
        table.header = lang == Lang::kEn ? std::vector<std::string>{"Well Name",
                                                                    "Users",
                                                                    "Service Status",
                                                                    "Upload Time",
                                                                    "Start Time Of Drilling",
                                                                    "End Time Of Drilling",
                                                                    "Working Time"}
                                         : std::vector<std::string>{
                                               "井名称",           "操作人员",         "施工状态", "开始上传时间",
                                               "上井数据起始时间", "上井数据结束时间", "工作时间"};
        const auto wells = SelectWells(
            d, {req.opuser, req.wellname, req.beginTime, req.endTime, req.if_all, req.checked}, label, lang, false);
        // The header is already set at this point, so a failed query leaves a table with a header
        // and no rows.
        if (!wells) return;
        for (const auto& w : *wells) {
            // This order must match both header lists above. It differs from the SELECT list: the
            // state comes third here but last in the query.
            const std::string fields[] = {w.wellname,      w.welloper,    w.state,       w.wellCreateTime,
                                          w.wellBeginTime, w.wellEndTime, w.wellWorkTime};
            table.Add(fields);
        }
    });
}

}  // namespace

void RegisterWorkingHoursRoutes(http::Router& router, const Deps& d) {
    using http::CallContext;
    using http::JsonOptions;
    using http::Lines;
    // Registers the page and the export once per language. Each handler captures its own copy of d
    // and the language, because both the parameter and the loop variable are gone by the time a
    // request arrives.
    for (const Lang lang : {Lang::kZh, Lang::kEn}) {
        const std::string suffix = lang == Lang::kEn ? "_en" : "";
        router.Json<model::GetMhReq>(
            "getMh" + suffix, [d, lang](const model::GetMhReq& req) { return GetMh(d, req, lang); },
            JsonOptions<model::GetMhReq>{Lines::kStdout, "getMh" + suffix, {}});
        router.Json<model::MhExportReq>(
            "getMhCsv" + suffix,
            [d, lang](const model::MhExportReq& req, const CallContext& ctx) { return GetMhCsv(d, req, ctx, lang); },
            JsonOptions<model::MhExportReq>{Lines::kStdout, "getMhCsv" + suffix, {}});
    }
}

}  // namespace vesk::analytics
