// getMs, getMsCsv, getMsCsv_en: the MTBF rows merged by the acting user's settings, then filtered.
#include "analytics/mtbf.hpp"

#include <string>
#include <unordered_map>

#include "analytics/common.hpp"
#include "analytics/csv_export.hpp"
#include "analytics/routes.hpp"
#include "analytics/sql.hpp"
#include "db/read_rows.hpp"

namespace vesk::analytics {
namespace {

using model::GetMsRespData;

// Serves the MTBF list as JSON and as a CSV export in Chinese or English, both from one shared
// path. Rows come from the database in series order, are merged by the acting user's map of old to
// new series numbers, and only then filtered, so the filter text is compared with the merged
// number and not the old one. The list counts and pages the kept rows in memory, while the export
// writes all of them.
const std::vector<std::string> kHeaderZh = {"系列号", "维修次数", "总工作时间(h)", "MTBF时间(h)"};
const std::vector<std::string> kHeaderEn = {"Instrument Series No.", "Maintenance Times", "Total Working Time(h)",
                                            "MTBF"};

/// Reads a row of sql::kMtbfRows. Throws db::Error when a column is NULL or unreadable, or
/// a number does not fit 32 bits.
GetMsRespData MtbfFromRow(const db::Rows& rows) {
    GetMsRespData row;
    row.series = rows.Text(0);
    row.repairCnt = ReadInt32(rows, 1);
    row.totalTime = ReadInt32(rows, 2);
    row.mtbfTime = ReadInt32(rows, 3);
    return row;
}

/// The merged rows of the user's view. Throws db::Error when the query fails; unreadable rows
/// are skipped without a word.
std::vector<GetMsRespData> MergedRows(db::Pool& main, base::Log& log, const std::string& user) {
    // A failed read of the settings is logged by GetMsSettingByUser and gives an empty map, so the
    // rows then come back unmerged and the request goes on.
    const SeriesMap map = GetMsSeriesMapNewSeries(GetMsSettingByUser(main, log, user));
    std::vector<GetMsRespData> rows;
    auto result = main.Query(sql::kMtbfRows);
    for (auto& row : db::ReadRows(result, MtbfFromRow, db::kSkipQuietly)) rows.push_back(std::move(row));
    return MergeMtbf(std::move(rows), map);
}

// A case-sensitive substring test on the series as it stands after merging. An empty filter
// matches every row, since an empty string is found at position 0.
bool Matches(const GetMsRespData& row, const std::string& filter) {
    return row.series.find(filter) != std::string::npos;
}

model::GetMsResp GetMs(db::Pool& main, base::Log& log, const model::GetMsReq& req) {
    model::GetMsResp resp;
    std::vector<GetMsRespData> merged;
    try {
        merged = MergedRows(main, log, req.op_user);
    } catch (const db::Error& e) {
        log.Error("getMs select data err:", e.what());
        return resp;
    }
    std::vector<GetMsRespData> kept;
    for (auto& row : merged) {
        if (Matches(row, req.value)) kept.push_back(std::move(row));
    }
    // Counts the matches of all pages, so it must be taken before `kept` is moved into
    // PageInMemory.
    resp.total = static_cast<std::int32_t>(kept.size());
    resp.data = PageInMemory(std::move(kept), req.index, req.count);
    return resp;
}

http::Reply<model::MhExportResp> GetMsCsv(const Deps& d, const model::MsExportReq& req, const http::CallContext& ctx,
                                          bool en) {
    const std::string label = en ? "getMsCsv_en" : "getMsCsv";
    return CreateFirstCsv(d.downloads, d.console, d.log, ctx, label, [&](CsvTable& table) {
        // Set before the query, so the early return on a db::Error leaves a table with its header
        // and no rows.
        table.header = en ? kHeaderEn : kHeaderZh;
        std::vector<GetMsRespData> merged;
        try {
            merged = MergedRows(d.main.pool, d.log, req.op_user);
        } catch (const db::Error& e) {
            d.log.Error(label + " select data err:", e.what());
            return;
        }
        for (const auto& row : merged) {
            if (!Matches(row, req.seriesNum)) continue;
            // The order must follow the header: series, repairs, total hours, MTBF.
            const std::string fields[] = {row.series, std::to_string(row.repairCnt), std::to_string(row.totalTime),
                                          std::to_string(row.mtbfTime)};
            table.Add(fields);
        }
    });
}

}  // namespace

// For example, with A and B both mapped to N, a row A of 2 faults and 100 h and a row B of 3
// faults and 200 h become one row N with 5 faults, 300 h and an MTBF of 300 / 5 = 60.
std::vector<GetMsRespData> MergeMtbf(std::vector<GetMsRespData> rows, const SeriesMap& map) {
    std::vector<GetMsRespData> merged;
    // Holds indexes and not pointers, because a growing `merged` may move its rows to new storage.
    std::unordered_map<std::string, std::size_t> position;  // new number -> its group's row
    for (auto& row : rows) {
        const auto mapped = map.find(row.series);
        if (mapped == map.end()) {
            merged.push_back(std::move(row));
            continue;
        }
        const std::string& new_series = mapped->second;
        if (const auto at = position.find(new_series); at != position.end()) {
            GetMsRespData& group = merged[at->second];
            group.repairCnt = WrapAdd(group.repairCnt, row.repairCnt);
            group.totalTime = WrapAdd(group.totalTime, row.totalTime);
            // Must follow both sums. It divides the summed hours and does not average the members'
            // rates: 100 h with 1 fault and 200 h with 3 give 300 / 4 = 75.
            group.mtbfTime = group.repairCnt == 0 ? group.totalTime : WrapDiv(group.totalTime, group.repairCnt);
            continue;
        }
        row.series = new_series;
        // The size before the push_back is the index the new row gets, so these two lines must
        // keep their order.
        position.emplace(new_series, merged.size());
        merged.push_back(std::move(row));
    }
    return merged;
}

void RegisterMtbfRoutes(http::Router& router, const Deps& d) {
    using http::CallContext;
    using http::JsonOptions;
    using http::Lines;
    router.Json<model::GetMsReq>(
        "getMs", [d](const model::GetMsReq& req) { return GetMs(d.main.pool, d.log, req); },
        JsonOptions<model::GetMsReq>{Lines::kStdout, "getMs", {}});
    router.Json<model::MsExportReq>(
        "getMsCsv", [d](const model::MsExportReq& req, const CallContext& ctx) { return GetMsCsv(d, req, ctx, false); },
        JsonOptions<model::MsExportReq>{Lines::kStdout, "getMsCsv", {}});
    router.Json<model::MsExportReq>(
        "getMsCsv_en",
        [d](const model::MsExportReq& req, const CallContext& ctx) { return GetMsCsv(d, req, ctx, true); },
        JsonOptions<model::MsExportReq>{Lines::kStdout, "getMsCsv_en", {}});
}

}  // namespace vesk::analytics
