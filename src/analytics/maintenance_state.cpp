// The maintenance state of every instrument run: the paged views with their warning codes and the
// CSV exports (getMss(_en), getMssCsv(_en)), the overdue-maintenance CSV (get_tool_WarningCsv) and
// the workbook of maintenance warnings and outdated firmware (getSeriesWarningCsv(_en)).
#include "analytics/maintenance_state.hpp"

#include <chrono>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analytics/csv_export.hpp"
#include "analytics/routes.hpp"
#include "base/xlsx.hpp"
#include "db/exclusion_page.hpp"
#include "db/read_rows.hpp"
#include "instruments/advice.hpp"
#include "model/analytics_mss.hpp"
#include "model/instruments_auth.hpp"
#include "model/instruments_mss.hpp"
#include "model/well_register.hpp"
#include "shared/display.hpp"
#include "shared/well_register.hpp"

namespace vesk::analytics {

// Reads an optional sign and then decimal digits only. Empty text, a lone sign, " 7" and "12.5"
// all give 0, so a caller cannot tell them from a stored zero.
std::int64_t WholeNumberOrZero(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        i = 1;
    }
    if (i == text.size()) return 0;
    std::uint64_t value = 0;
    // The negative side reaches one further than the positive: 2^63 against 2^63 - 1.
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return 0;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tested before the multiplication so that `value` never passes `limit`. For the positive
        // limit 9223372036854775807 and value 922337203685477580, digit 7 still fits, while digit
        // 8 lowers the bound to 922337203685477579 and gives 0.
        if (value > (limit - digit) / 10) return 0;  // out of range counts as not a number
        value = value * 10 + digit;
    }
    // A magnitude of 2^63 has no positive int64 to negate, so the minimum is returned directly.
    if (negative)
        return value == (std::uint64_t{1} << 63) ? std::numeric_limits<std::int64_t>::min()
                                                 : -static_cast<std::int64_t>(value);
    return static_cast<std::int64_t>(value);
}

// Gives one code at most, and due maintenance ("1") hides an advised upgrade ("2"). `save_time`
// has to be in stored form, not in the user's display form, which is why GetMss calls this before
// DoTimeByPs.
std::string MssWarnType(base::SysTime now, std::string_view save_time, std::string_view work_time, std::string_view ver,
                        std::string_view last_ver) {
    const base::SysTime saved = shared::Convert2Time(shared::NormalizeTime(save_time));
    if (saved == shared::kZeroTime) return "";
    const double age_hours = std::chrono::duration<double, std::ratio<3600>>(now - saved).count();
    // Only rows saved less than 720 hours (30 days) ago can warn: 719 hours passes, exactly 720
    // does not. A save time ahead of `now` gives a negative age and passes.
    if (!(age_hours < 720.0)) return "";
    if (instruments::MaintenanceDue(work_time)) return "1";
    if (instruments::UpgradeAdvised(ver, last_ver)) return "2";
    return "";
}

// Overdue means at least three repairs behind one per full 1000 hours. With 5400 hours the
// quotient is 5, so 2 repairs are overdue (2 < 3) and 3 are not. Below 3000 hours a repair count
// of 0 or more is never overdue. A total that is not a whole number, such as "5400.5", counts as 0
// hours.
bool MssOverdue(std::string_view total_work_time, std::string_view repair_cnt) {
    const std::int64_t total = WholeNumberOrZero(total_work_time);
    const std::int64_t repaired = WholeNumberOrZero(repair_cnt);
    // Compared without overflow: repaired + 2 < total / 1000.
    const std::int64_t per_thousand = total / 1000;
    // The 2 is taken from the quotient, which is far from the int64 limits after the division,
    // while adding it to `repaired` could overflow at the maximum.
    return repaired < per_thousand - 2;
}

// Grades outside 2 to 4 give an empty cell; the warning row itself stays in the workbook.
std::string SeriesWarningGrade(std::int64_t grade, bool english) {
    switch (grade) {
        case 2:
            return english ? "Secondary maintenance" : "二级维保";
        case 3:
            return english ? "three-level maintenance" : "三级维保";
        case 4:
            return english ? "Level IV maintenance" : "四级维保";
        default:
            return "";
    }
}

// Matches the whole name exactly; a name not in the table gives "", so the English workbook shows
// a blank cell for it.
std::string SeriesWarningDevName(std::string_view dev_name) {
    // std::less<> lets find take the string_view without building a std::string.
    static const std::map<std::string, std::string, std::less<>> kNames = {
        {"近钻头发射短节", "Transmiter of Near-bit"},
        {"近钻头接收短节", "Receiver of Near-bit"},
        {"无线通信短节", "Wireless communicaiton sub"},
        {"工程参数", "DDM"},
        {"探管", "Probe"},
        {"伽马", "Gamma"},
        {"脉冲器", "Pulser"},
    };
    const auto it = kNames.find(dev_name);
    return it == kNames.end() ? std::string() : it->second;
}

namespace {

using base::Lang;
using http::CallContext;
using http::Reply;

constexpr const char* kMssTable = "[analysis_result_mss]";
// GetMss reads these by position, from [ID] at 0 to [repairCnt] at 10. A column added or moved
// here needs the same change there.
constexpr const char* kMssPageColumns =
    "[ID],[wellname],[series],[instrument_id],[saveTime],[ver],[lastVer],[workTime],[totalWorkTime],[state],"
    "[repairCnt]";

/// The first `N` columns of a row as texts. Throws db::Error when one is NULL or unreadable.
template <int N>
std::vector<std::string> TextsFromRow(const db::Rows& rows) {
    // `N` has to agree with the column list of the statement: nine for GetMssCsv, four for
    // GetToolWarningCsv, five for kOutdatedFirmware. One NULL rejects the whole row, and those
    // callers pass kSkipQuietly, so it goes missing without a log line.
    std::vector<std::string> texts;
    texts.reserve(N);
    for (int col = 0; col < N; ++col) texts.push_back(rows.Text(col));
    return texts;
}

/// The row filter of the maintenance-state views: conditions that must all hold, with their values.
using MssConditions = std::vector<std::pair<std::string, db::Params>>;

// Shared by the paged view and both CSV exports, so equal requests select by the same conditions.
// Request text travels only as a bound value, never inside the SQL, and each condition carries the
// values for its own placeholders.
MssConditions MssFilter(const shared::SpeUsers& spe_user, const std::string& opuser, const std::string& wellname,
                        const std::string& series, const std::string& instrument_id, bool checked) {
    MssConditions c;
    c.push_back({"[if_available] <> 1", {}});  // a NULL mark does not match either
    // Parts of names; "%" and "_" inside them keep their LIKE meaning.
    if (!wellname.empty()) c.push_back({"[wellname] LIKE ?", {"%" + wellname + "%"}});
    if (!series.empty()) c.push_back({"[series] LIKE ?", {"%" + series + "%"}});
    if (!instrument_id.empty()) c.push_back({"[instrument_id] LIKE ?", {"%" + instrument_id + "%"}});
    if (checked) c.push_back({"[service_type] = 1", {}});
    // Joined to the rest with AND, so search terms can narrow what a restricted user sees but not
    // widen it.
    if (const auto cloud = spe_user.CloudAccount(opuser)) c.push_back({"[ClOUDACCOUNT] = ?", {*cloud}});
    return c;
}

/// "SELECT <columns> FROM analysis_result_mss WHERE ... ORDER BY saveTime DESC, ID DESC" and its values.
std::pair<std::string, db::Params> MssSelect(const MssConditions& conditions, std::string_view columns) {
    std::string statement = "SELECT " + std::string(columns) + " FROM " + kMssTable;
    db::Params params;
    // The first condition is introduced by WHERE and later ones by AND; an empty list leaves out
    // WHERE altogether.
    const char* joint = " WHERE ";
    for (const auto& [condition, values] : conditions) {
        statement += joint + condition;
        joint = " AND ";
        // Appended in the same order as the text, so that the nth "?" meets the nth value.
        params.insert(params.end(), values.begin(), values.end());
    }
    // The ID settles ties between equal save times, which keeps the order fixed from one run to
    // the next.
    statement += " ORDER BY [saveTime] DESC, [ID] DESC";
    return {std::move(statement), std::move(params)};
}

// Works in two statements: a count, from which the number of rows on the requested page is
// derived, and then the page itself. Failure of either answers with an empty response and no end
// line.
Reply<model::GetMssResp> GetMss(const Deps& d, const model::GetMssReq& req, Lang lang) {
    const std::string label = lang == Lang::kEn ? "getMss_en" : "getMss";
    const auto ps = d.page_settings.Get(req.opuser);
    db::ExclusionPage page(d.main.dialect, kMssTable, kMssPageColumns);
    for (auto& [condition, values] :
         MssFilter(d.spe_user, req.opuser, req.wellname, req.series, req.instrument_id, req.checked)) {
        page.Where(std::move(condition), std::move(values));
    }
    // The same order as in MssSelect, so the page and the CSV export list their rows alike.
    page.OrderBy("[saveTime]", true).IdColumn("[ID]");

    std::int64_t total = 0;
    try {
        total = page.Count(d.main.pool, d.log);
    } catch (const db::Error& e) {
        d.log.Error("%s err:%v", page.CountSql(), e.what());
        return Reply<model::GetMssResp>::NoEndLine({});
    }
    model::GetMssResp resp;
    resp.total = total;

    const std::int64_t index = req.index;
    const std::int64_t count = req.count;
    const std::int64_t query_cnt = index * count;
    // Rows to take from this page. With 45 rows and 20 per page, index 2 gives 20, index 3 gives
    // 20 - (60 - 45) = 5, and index 4 gives -15, which is answered with the total alone. With 40
    // rows index 3 gives 0 and the loop takes nothing.
    const std::int64_t cnt = total < query_cnt ? count - (query_cnt - total) : count;
    // A page past the last one, or an index below 1: no page statement at all.
    if (cnt < 0 || (index - 1) * count < 0) return Reply<model::GetMssResp>::Ok(std::move(resp));

    // Collected apart from `resp`, so an error halfway through does not send part of a page.
    std::vector<model::GetMssRespData> data;
    try {
        auto rows = page.Page(d.main.pool, req.index, req.count);
        // Read once, so that all rows of the page are aged against the same moment.
        const base::SysTime now = d.clock.Now();
        // The limit is tested before Next, so no row beyond it is fetched. Skipped rows count as
        // taken too, since `continue` still runs the increment: a page with an unreadable row
        // comes out shorter instead of reading further.
        for (std::int64_t taken = 0; taken < cnt && rows.Next(); ++taken) {
            model::GetMssRespData r;
            try {
                // The value is not kept; the read is there so that an unreadable ID drops the row.
                rows.Int(0);
                r.wellname = rows.Text(1);
                r.series = rows.Text(2);
                r.instrument_id = rows.Text(3);
                r.saveTime = shared::NormalizeTime(rows.Text(4));
                r.ver = rows.Text(5);
                r.lastVer = rows.Text(6);
                r.workTime = rows.Text(7);
                r.totalWorkTime = rows.Text(8);
                r.state = rows.Text(9);
                r.repairCnt = rows.Text(10);
            } catch (const db::Error&) {
                continue;  // an unreadable row is left out; the total still counts it
            }
            // Any state other than the online text, an empty one included, is shown as offline.
            if (lang == Lang::kEn) r.state = r.state == "在线" ? "online" : "offline";
            // Has to come before the next line, which turns the save time into the user's display
            // form.
            r.warn_type = MssWarnType(now, r.saveTime, r.workTime, r.ver, r.lastVer);
            r.saveTime = shared::DoTimeByPs(d.lookup, r.saveTime, ps);
            data.push_back(std::move(r));
        }
    } catch (const db::Error& e) {
        d.log.Error(label + " db query err:%s", e.what());
        return Reply<model::GetMssResp>::NoEndLine({});
    }
    if (!data.empty()) resp.data = std::move(data);
    return Reply<model::GetMssResp>::Ok(std::move(resp));
}

// Exports every matching row, without paging or warning codes. The page settings are fetched
// before the file is created; the main query runs only afterwards.
Reply<model::MhExportResp> GetMssCsv(const Deps& d, const model::MssExportReq& req, const CallContext& ctx, Lang lang) {
    const std::string label = lang == Lang::kEn ? "getMssCsv_en" : "getMssCsv";
    const auto ps = d.page_settings.Get(req.opuser);
    return CreateFirstCsv(d.downloads, d.console, d.log, ctx, label, [&](CsvTable& table) {
        // The nine headings, the nine selected columns and TextsFromRow<9> must keep one order. It
        // differs from the page's: total hours come before current hours, and the versions come
        // last.
        table.header =
            lang == Lang::kEn
                ? std::vector<std::string>{"Well Name",         "Instrument Series No.",    "Instrument Serial No.",
                                           "Saved Time",        "Total Working Time(h)",    "Current Working Time(h)",
                                           "Maintenance Times", "Current firmware version", "Latest firmware version"}
                : std::vector<std::string>{"井名称",     "仪器系列号", "仪器编码",     "保存时间",        "出厂总工时",
                                           "当次总工时", "故障次数",   "固件版本信息", "最新固件版本信息"};
        const auto [statement, params] =
            MssSelect(MssFilter(d.spe_user, req.opuser, req.wellname, req.series, req.instrument_id, req.checked),
                      "[wellname],[series],[instrument_id],[saveTime],[totalWorkTime],[workTime],[repairCnt],[ver],"
                      "[lastVer]");
        try {
            auto rows = d.main.pool.Query(statement, params);
            for (auto& fields : db::ReadRows(rows, TextsFromRow<9>, db::kSkipQuietly)) {
                // The save time (the fourth column) normalised, then in the user's form.
                fields[3] = shared::DoTimeByPs(d.lookup, shared::NormalizeTime(fields[3]), ps);
                table.Add(fields);
            }
        } catch (const db::Error& e) {
            // The error stops here, so the file is still written with the header and whatever
            // records were added before it.
            d.log.Error(label + " db query err:%s", e.what());
        }
    });
}

// Narrows in two steps: SQL applies the shared filter and the save-time window, then MssOverdue
// checks each row, because the hours and repair counts arrive as text that has to be parsed.
Reply<model::MhExportResp> GetToolWarningCsv(const Deps& d, const model::MssExportReq& req, const CallContext& ctx) {
    return CreateFirstCsv(d.downloads, d.console, d.log, ctx, "get_tool_WarningCsv", [&](CsvTable& table) {
        table.header = {"仪器系列号", "仪器编码", "出厂总工时", "维保次数"};
        try {
            auto conditions =
                MssFilter(d.spe_user, req.opuser, req.wellname, req.series, req.instrument_id, req.checked);
            // 2160 hours are 90 days. The bound is formatted as local time and passed through the
            // dialect for the comparison with the column.
            const std::string since = base::FormatLocalDateTime(d.clock.Now() - std::chrono::hours(2160));
            // Added last, with its value beside it, so MssSelect keeps placeholders and values in
            // step.
            conditions.push_back({"[saveTime] > ?", {d.main.dialect.DateTimeParam(since)}});
            const auto [statement, params] =
                MssSelect(conditions, "[series],[instrument_id],[totalWorkTime],[repairCnt]");
            auto rows = d.main.pool.Query(statement, params);
            for (auto& fields : db::ReadRows(rows, TextsFromRow<4>, db::kSkipQuietly)) {
                // Positions 2 and 3 are [totalWorkTime] and [repairCnt] in the select list above.
                if (MssOverdue(fields[2], fields[3])) table.Add(fields);
            }
        } catch (const db::Error& e) {
            d.log.Error("get_tool_WarningCsv db query err:%s", e.what());
        }
    });
}

// SeriesWarningFromRow reads these twelve columns by position, so the two change together.
constexpr const char* kWarningRows =
    "SELECT [wellname],[series],[instrument_id],[grade],[type],[warning_time],[special],[is_invalid],[dev_name],"
    "[default_warning_time],[ver],[lst_ver] FROM [analysis_result_warning] ORDER BY [ID]";
// Stricter than MssFilter, which accepts any non-NULL mark other than 1. The upper time bound
// leaves out rows saved at or after the moment of the request, and the newest-first order is what
// lets the reader keep the first row of each instrument.
constexpr const char* kOutdatedFirmware =
    "SELECT [wellname],[series],[instrument_id],[ver],[lastVer] FROM [analysis_result_mss] WHERE [if_available] = 0 "
    "AND [saveTime] > ? AND [saveTime] < ? AND [ver] <> '' AND [lastVer] <> '' AND [ver] < [lastVer] "
    "ORDER BY [saveTime] DESC, [ID] DESC";

struct SeriesWarning {
    std::string Wellname, Series, InstrumentID;
    std::int64_t Grade = 0, Type = 0, Warning_time = 0;
    std::string Special;
    std::int64_t IsInvalid = 0;
    std::string DevName;
    std::int64_t DefWarningTime = 0;
    std::string Ver, LstVer;
};

/// Reads a row of kWarningRows. Throws db::Error when a column is NULL or unreadable.
SeriesWarning SeriesWarningFromRow(const db::Rows& rows) {
    SeriesWarning w;
    w.Wellname = rows.Text(0);
    w.Series = rows.Text(1);
    w.InstrumentID = rows.Text(2);
    w.Grade = rows.Int(3);
    w.Type = rows.Int(4);
    w.Warning_time = rows.Int(5);
    w.Special = rows.Text(6);
    w.IsInvalid = rows.Int(7);
    w.DevName = rows.Text(8);
    w.DefWarningTime = rows.Int(9);
    w.Ver = rows.Text(10);
    w.LstVer = rows.Text(11);
    return w;
}

// Builds two tables in one sheet, warnings first and outdated firmware below. Unlike the CSV
// exports it creates its file last, so a failed warning query leaves none behind. A failed
// firmware query costs only the second table.
Reply<model::GetAuthPosCsvResp> GetSeriesWarningCsv(const Deps& d, const model::getSeriesWarningCsv_req& req,
                                                    const CallContext& ctx, Lang lang) {
    const bool en = lang == Lang::kEn;
    const std::string label = en ? "getSeriesWarningCsv_en" : "getSeriesWarningCsv";

    // Who may see a well: everybody, or for a restricted user the wells its account registered.
    const auto cloud = d.spe_user.CloudAccount(req.opuser);
    // Neither statement below filters by account, so a restricted user's rows are picked in memory
    // through this map. It is loaded only when such an account exists.
    std::map<std::string, std::string> well_map;
    if (cloud) {
        // Newest first, so of two wells with one name the older one wins.
        for (const auto& w : shared::GetWellData(d.main.pool, d.log, true).wells)
            well_map[w.wellNameSource] = w.Cloud_account;
    }
    // For a restricted user a well missing from the register is hidden, just like one that belongs
    // to another account.
    const auto visible = [&](const std::string& well) {
        if (!cloud) return true;
        const auto it = well_map.find(well);
        return it != well_map.end() && it->second == *cloud;
    };

    base::XlsxWriter book(base::XlsxAlign::kRightCentre);
    book.AddRow(en ? std::vector<std::string>{"Well name", "Instrument Series No.", "Instrument Serial No.",
                                              "Current Working Time", "Instrument Name", "Maintenance level",
                                              "Warning time", "Special condition warning"}
                   : std::vector<std::string>{"井名称", "仪器系列号", "仪器编码", "工作时间", "仪器名称", "维保等级",
                                              "预警时间", "特殊条件预警"});
    try {
        auto rows = d.main.pool.Query(kWarningRows);
        const auto log_row = db::LogAndSkip(d.log, base::Log::Level::kError, label + " scan err:");
        for (const auto& w : db::ReadRows(rows, SeriesWarningFromRow, log_row)) {
            if (!visible(w.Wellname)) continue;
            // The names mislead here: Warning_time fills the working-time column and
            // DefWarningTime the warning-time column. In English the special condition stays
            // blank.
            book.AddRow({w.Wellname, w.Series, w.InstrumentID, std::to_string(w.Warning_time),
                         en ? SeriesWarningDevName(w.DevName) : w.DevName, SeriesWarningGrade(w.Grade, en),
                         std::to_string(w.DefWarningTime), en ? std::string() : w.Special});
        }
    } catch (const db::Error& e) {
        d.log.Error(label + " query err:", e.what());
        return Reply<model::GetAuthPosCsvResp>::NoBodyNoEndLine();  // no workbook either
    }

    // The instruments whose firmware is older than the latest, each once with its newest row.
    try {
        // One reading serves both ends of the window, which is therefore exactly 720 hours (30
        // days) of elapsed time.
        const base::SysTime now = d.clock.Now();
        const db::Params params{d.main.dialect.DateTimeParam(base::FormatLocalDateTime(now - std::chrono::hours(720))),
                                d.main.dialect.DateTimeParam(base::FormatLocalDateTime(now))};
        auto rows = d.main.pool.Query(kOutdatedFirmware, params);
        // Held until the rows are all read, so that a failure leaves the warning table alone: one row
        // per instrument at most, as many as the keys the table needs anyway.
        std::vector<std::vector<std::string>> firmware;
        // Two empty rows set the second table apart. They and its heading are written even when no
        // instrument qualifies, as long as the query succeeds.
        firmware.push_back({});
        firmware.push_back({});
        firmware.push_back(
            en ? std::vector<std::string>{"Well name", "Series No.", "Instrument No.", "Version Number",
                                          "Latest Version Number"}
               : std::vector<std::string>{"井名称", "仪器系列号", "仪器编码", "固件当前版本", "固件最新版本"});
        // Keyed by the pair, so that series AB with id 1 and series A with id B1 stay apart.
        std::set<std::pair<std::string, std::string>> written;
        for (auto& cells : db::ReadRows(rows, TextsFromRow<5>, db::kSkipQuietly)) {
            // Must precede the key check. If an instrument's newest row is in a hidden well,
            // recording its key first would also suppress an older row from a well the user may
            // see.
            if (!visible(cells[0])) continue;
            // emplace reports false for a pair already present; as rows come newest first, the
            // older ones are the ones dropped.
            if (!written.emplace(cells[1], cells[2]).second) continue;
            firmware.push_back(std::move(cells));
        }
        // Reached only after all rows were read, so `book` takes the firmware table whole or not
        // at all.
        for (const auto& row : firmware) book.AddRow(row);
    } catch (const db::Error&) {
        // The workbook then holds the warning table alone.
    }

    model::GetAuthPosCsvResp resp;
    resp.fileId = base::ExportXlsx(d.downloads, d.log, ctx.start, label, book);
    return Reply<model::GetAuthPosCsvResp>::Ok(std::move(resp));
}

}  // namespace

void RegisterMaintenanceStateRoutes(http::Router& router, const Deps& d) {
    using http::JsonOptions;
    using http::Lines;
    // Registers each of the three routes twice, plain for Chinese and with "_en" for English.
    // `lang` is captured by value because the handlers run after this loop variable is gone.
    for (const Lang lang : {Lang::kZh, Lang::kEn}) {
        const std::string suffix = lang == Lang::kEn ? "_en" : "";
        router.Json<model::GetMssReq>(
            "getMss" + suffix, [d, lang](const model::GetMssReq& req) { return GetMss(d, req, lang); },
            JsonOptions<model::GetMssReq>{Lines::kStdout, "getMss" + suffix, {}});
        router.Json<model::MssExportReq>(
            "getMssCsv" + suffix,
            [d, lang](const model::MssExportReq& req, const CallContext& ctx) { return GetMssCsv(d, req, ctx, lang); },
            JsonOptions<model::MssExportReq>{Lines::kStdout, "getMssCsv" + suffix, {}});
        router.Json<model::getSeriesWarningCsv_req>(
            "getSeriesWarningCsv" + suffix,
            [d, lang](const model::getSeriesWarningCsv_req& req, const CallContext& ctx) {
                return GetSeriesWarningCsv(d, req, ctx, lang);
            },
            JsonOptions<model::getSeriesWarningCsv_req>{Lines::kStdout, "getSeriesWarningCsv" + suffix, {}});
    }
    // Outside the loop because this export has Chinese headings only and no "_en" route.
    router.Json<model::MssExportReq>(
        "get_tool_WarningCsv",
        [d](const model::MssExportReq& req, const CallContext& ctx) { return GetToolWarningCsv(d, req, ctx); },
        JsonOptions<model::MssExportReq>{Lines::kStdout, "get_tool_WarningCsv", {}});
}

}  // namespace vesk::analytics
