// getMhS, getMhSCsv(_en): the construction log of one well, read from the well's own database.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analytics/common.hpp"
#include "analytics/routes.hpp"
#include "analytics/ts_mh_rules.hpp"
#include "base/csv.hpp"
#include "db/exclusion_page.hpp"
#include "db/main_pool.hpp"
#include "model/analytics.hpp"
#include "model/analytics_ts_mh.hpp"
#include "shared/display.hpp"

namespace vesk::analytics {
namespace {

using base::Lang;
using model::GetMhSRespData;

constexpr const char* kLogTable = "[EQUIPMENTRECORDS]";
/// The entries that belong to the log.
constexpr const char* kLogEntries = "[5203] <> '' AND [5200] <> ''";

/// [5200], then [5202], [5203], [5219], [5204], each empty where it is missing.
std::string LogColumns(const db::Dialect& d) {
    return "[5200]," + d.Coalesce("[5202]", "''") + "," + d.Coalesce("[5203]", "''") + "," +
           d.Coalesce("[5219]", "''") + "," + d.Coalesce("[5204]", "''");
}

/// The pool of the named well's database, or null (logged) when the well is unknown or the pool
/// cannot be made. The name table's lock is released before the pool is opened.
std::unique_ptr<db::Pool> OpenWellLog(const shared::WellNames& well_names, const db::WellOpener& wells, base::Log& log,
                                      const std::string& name) {
    const auto db = well_names.DbName(name);
    if (!db) {
        log.Info("wellsourcename: %s not exist!", name);
        return nullptr;
    }
    try {
        return wells.Open(*db);
    } catch (const db::Error& e) {
        log.Info("Connecting Error", e.what());
        return nullptr;
    }
}

/// Reads a line of LogColumns, its save time as stored. Throws db::Error when a column is
/// NULL or unreadable.
GetMhSRespData LogLineFromRow(const db::Rows& rows) {
    GetMhSRespData line;
    line.wellname = rows.Text(0);
    line.welloper = rows.Text(1);
    line.workState = rows.Text(2);
    line.saveTime = rows.DateTime(3);
    line.note = rows.Text(4);
    return line;
}

/// Reads the lines of a result, each save time formed for the page or the file. Lines that
/// cannot be read are logged and left out.
std::vector<GetMhSRespData> ReadLines(base::Log& log, const shared::LookupTables& lookup, db::Rows& rows,
                                      const model::page_setting_req& ps, bool page) {
    std::vector<GetMhSRespData> lines;
    const auto log_row = db::LogAndSkip(log, base::Log::Level::kInfo, "scan Error");
    EachRowUntilFailure(rows, LogLineFromRow, log_row, [&](GetMhSRespData& line) {
        line.saveTime = LogSaveTime(lookup, line.saveTime, ps, page);
        lines.push_back(std::move(line));
    });
    return lines;
}

model::GetMhSResp GetMhS(const Deps& d, const model::CommonReq& req) {
    model::GetMhSResp resp;
    const auto ps = d.page_settings.Get(req.opuser);
    const auto pool = OpenWellLog(d.well_names, d.wells, d.log, req.id);
    if (!pool) return resp;

    db::ExclusionPage page(d.main.dialect, kLogTable, LogColumns(d.main.dialect));
    page.Where(kLogEntries).OrderBy("[5219]", true);
    std::int64_t count = 0;
    try {
        count = page.Count(*pool, d.log);
    } catch (const db::Error& e) {
        d.log.Error("%s err:%v", page.CountSql(), e.what());
        return resp;
    }
    try {
        auto rows = page.Page(*pool, req.index, req.count);
        resp.data = ReadLines(d.log, d.lookup, rows, ps, true);
    } catch (const db::Error& e) {
        d.log.Info("Query Error", e.what());
        return resp;
    }
    resp.total = static_cast<std::int32_t>(count);
    return resp;
}

/// The query-first export: every line of the log is read, then the file is made.
model::MhExportResp GetMhSCsv(const Deps& d, const model::MhExportReq& req, const http::CallContext& ctx, Lang lang) {
    const std::string label = lang == Lang::kEn ? "getMhSCsv_en" : "getMhSCsv";
    const auto ps = d.page_settings.Get(req.opuser);
    std::string document = base::csv::Begin(
        lang == Lang::kEn
            ? std::vector<std::string>{"Well Name", "Users", "Service Status", "Saved Time", "Special Case"}
            : std::vector<std::string>{"井名称", "操作人员", "工作状态", "保存时间", "特殊情况"});
    if (const auto pool = OpenWellLog(d.well_names, d.wells, d.log, req.wellname)) {
        const std::string statement = "SELECT " + LogColumns(d.main.dialect) + " FROM " + kLogTable + " WHERE " +
                                      kLogEntries + " ORDER BY [5219] DESC, [ID] DESC";
        try {
            auto rows = pool->Query(statement);
            for (const auto& line : ReadLines(d.log, d.lookup, rows, ps, false)) {
                const std::string fields[] = {line.wellname, line.welloper, line.workState, line.saveTime, line.note};
                base::csv::AppendRecord(document, fields);
            }
        } catch (const db::Error& e) {
            d.log.Info("Query Error", e.what());
        }
    }

    model::MhExportResp resp;
    base::DownloadFolder::ExportFile file;
    try {
        file = d.downloads.CreateExportFile(".csv", ctx.start);
    } catch (const base::ExportError& e) {
        d.console.Println(e.what());
        return resp;
    }
    try {
        base::csv::WriteAndClose(file, document);
    } catch (const base::ExportError& e) {
        d.log.Error(label + " write err:", e);
        return resp;
    }
    resp.fileId = file.name;
    return resp;
}

}  // namespace

void RegisterConstructionLogRoutes(http::Router& router, const Deps& d) {
    using http::CallContext;
    using http::JsonOptions;
    using http::Lines;
    router.Json<model::CommonReq>(
        "getMhS", [d](const model::CommonReq& req) { return GetMhS(d, req); },
        JsonOptions<model::CommonReq>{Lines::kStdout, "getMhS", {}});
    for (const Lang lang : {Lang::kZh, Lang::kEn}) {
        const std::string suffix = lang == Lang::kEn ? "_en" : "";
        router.Json<model::MhExportReq>(
            "getMhSCsv" + suffix,
            [d, lang](const model::MhExportReq& req, const CallContext& ctx) { return GetMhSCsv(d, req, ctx, lang); },
            JsonOptions<model::MhExportReq>{Lines::kStdout, "getMhSCsv" + suffix, {}});
    }
}

}  // namespace vesk::analytics
