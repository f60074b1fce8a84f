// The workbook of the engineering-service records of the engineering-service wells: one row per
// stored record, its numbers in the user's units, with Chinese or English headers.
#include <array>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/decimal.hpp"
#include "base/xlsx.hpp"
#include "db/db.hpp"
#include "db/read_rows.hpp"
#include "fieldservice/deps.hpp"
#include "fieldservice/es_routes.hpp"
#include "fieldservice/es_values.hpp"
#include "fieldservice/sql.hpp"
#include "http/router.hpp"
#include "model/json_strict.hpp"
#include "shared/display.hpp"

namespace vesk::fieldservice {
namespace {

using http::Reply;

/// The texts in which the two routes differ.
struct WorkbookTexts {
    const char* label;
    const char* query_err;
    const char* scan_err;
    // Entry i heads cell i of Cells, so a column added or moved there needs the same change in
    // both language tables. A shorter list still compiles and leaves null pointers at the end,
    // which Header cannot turn into strings.
    std::array<const char*, 31> first_headers;  ///< columns 1 to 31
    const char* temp_c;
    const char* temp_f;
    const char* pressure_mpa;
    const char* pressure_psi;
    const char* created;
};

const WorkbookTexts kZh{
    "getEsCsv",
    "getEsCsv query err:",
    "getEsCsv scan err:",
    {"项目名称",    "服务地点",      "服务类型",    "客户名称",         "井队名称",        "井队所属公司",
     "井型",        "服务人员",      "工作状态",    "特殊状态说明",     "设计井深(m)",     "设计最大井斜(°)",
     "设计方位(°)", "经纬度坐标(°)", "井位标称值",  "水平段长度(m)",    "近钻头钻遇率(%)", "钻次",
     "仪器角差(°)", "钻具角差(°)",   "泥浆类型",    "泥浆密度(g/cm^3)", "粘度(s)",         "排量(L/s)",
     "含沙量(%)",   "螺杆弯度(°)",   "循环时间(h)", "入井井深(m)",      "总进尺(m)",       "钻具组合",
     "仪器组合"},
    "最大温度(℃)",
    "最大温度(℉)",
    "最大井底压力(MPa)",
    "最大井底压力(psi)",
    "井创建时间",
};

const WorkbookTexts kEn{
    "getEsCsv_en",
    "getEsCsv_en query err:",
    "getEsCsv_en scan err:",
    {"Well Name",
     "Service Location",
     "Service Type",
     "Customer",
     "Rig Name",
     "Well Team Company",
     "Well Type",
     "Personnel",
     "Work Status",
     "Special Comments",
     "Planned Measured Depth(m)",
     "Planned Max Inclination(°)",
     "Planned Azimuth(°)",
     "Longitude & Latitude Coordinates(°)",
     "Nominal Value",
     "Horizontal Section Length(m)",
     "Drilling Rate Of Near-bit(%)",
     "Trip Number",
     "Tool Mounting Offset(°)",
     "Drill Assembly Offset(°)",
     "Mud Type",
     "Mud Density(g/cm^3)",
     "Viscosity(s)",
     "Flow Rate(L/s)",
     "Sand Content(%)",
     "Mud Motor Bend Angle(°)",
     "Circulation Hours(h)",
     "Initial Depth(m)",
     "Total Footage(m)",
     "BHA",
     "Tool Assembly"},
    "Max Temperature(℃)",
    "Max Temperature(℉)",
    "Max Bottomhole Pressure(MPa)",
    "Max Bottomhole Pressure(psi)",
    "Well Creation Time",
};

// Puts temperature before pressure, as Cells does. The unit in each heading is picked by the same
// test NormalizeEs uses to convert (r2 for temperature, r1 for pressure); if the two tests drift
// apart, the column shows values under the wrong unit.
std::vector<std::string> Header(const WorkbookTexts& t, const model::page_setting_req& ps) {
    std::vector<std::string> header(t.first_headers.begin(), t.first_headers.end());
    header.emplace_back(ps.r2 == "2" ? t.temp_f : t.temp_c);
    header.emplace_back(ps.r1 == "2" ? t.pressure_psi : t.pressure_mpa);
    header.emplace_back(t.created);
    return header;
}

/// A 32-bit value with `places` decimals straight from its binary value.
std::string Stored(float v, int places = 2) { return base::FixedNearestEven(static_cast<double>(v), places); }

/// The 34 cells of a normalised record.
std::vector<std::string> Cells(const model::EngineeringServices& e) {
    // The order must match first_headers followed by temperature, pressure and creation time. The
    // numeric texts were already given two decimals by NormalizeEs, while the float members are
    // formatted here from their binary value: a MudDensity stored as 2.675 is really 2.67499995
    // and prints "2.67", though the text "2.675" would become "2.68".
    return {e.Wellname,
            e.Locale,
            e.ServiceType,
            e.ClientName,
            e.DrillingCrewName,
            e.DrillingCrewCompany,
            e.Welltype,
            e.OpUser,
            e.WorkState,
            e.SpecialNote,
            e.DesignDepth,
            e.WellDeviation,
            e.DesignOrientation,
            e.LongitudeLatitude,
            e.GTBTDIP,
            e.Length_of_horizontal_section,
            e.Rate,
            e.DrillingTimes,
            e.Instrument_angle_difference,
            e.Angle_difference_of_drilling_tool,
            e.MudType,
            Stored(e.MudDensity),
            Stored(e.MudViscosity),
            Stored(e.OutputVolume),
            Stored(e.Sediment_concentration),
            Stored(e.Screw_curvature),
            Stored(e.LoopTime),
            Stored(e.EntryWellDepth),
            Stored(e.TotalFootage, 1),
            e.BHA,
            e.InstrumentCombination,
            Stored(e.MaxTemp),
            Stored(e.MaxPressure),
            e.wellCreateTime};
}

/// A stored record (sql::kEsRecords): its registration time as stored and its document.
struct StoredEs {
    std::string created;
    std::string data;
};
// The column numbers follow the select list of sql::kEsRecords, time first and document second.
StoredEs StoredEsFromRow(const db::Rows& rows) { return {rows.DateTime(0), rows.Text(1)}; }

// A single bound is ignored instead of making an open range. Both the name query and the record
// query ask this, so they apply or drop the time limit together.
bool BothBounds(const model::getEsCsvReq& req) { return !req.BeginTime.empty() && !req.EndTime.empty(); }

// Runs two queries: the wells' names first, then the stored records, which are matched against
// those names only after decoding. Rows gather in the workbook in memory, and the file is written
// once all of them have been read.
Reply<model::getExCsvResp> GetEsCsv(const Deps& d, const model::getEsCsvReq& req, base::SysTime start,
                                    const WorkbookTexts& texts) {
    const model::page_setting_req ps = d.page_settings.Get(req.opuser);
    // A failed name query also gives an empty list; every record is then passed over and the
    // answer is a workbook with the header row alone.
    const std::vector<std::string> names = GetEsWellName(d.main, d.console, d.log, req);
    const std::unordered_set<std::string> wellname_map(names.begin(), names.end());

    base::XlsxWriter book(base::XlsxAlign::kRightCentre);
    book.AddRow(Header(texts, ps));
    try {
        // Each condition adds its parameters as its text is appended, keeping both in the same
        // order: a well name and both times give the pattern, the begin and the end. The ordering
        // clause has to come last.
        std::string statement = sql::kEsRecords;
        db::Params params;
        if (!req.Wellname.empty()) {
            statement += sql::kEsRecordWellLike;
            params.emplace_back("%" + req.Wellname + "%");
        }
        if (BothBounds(req)) {
            statement += sql::kEsRecordBetween;
            params.emplace_back(d.main.dialect.DateTimeParam(req.BeginTime));
            params.emplace_back(d.main.dialect.DateTimeParam(req.EndTime));
        }
        // Only a login with a cloud account gets this extra condition; for others the statement
        // stays unrestricted by account.
        if (const auto account = d.spe_user.CloudAccount(req.opuser)) {
            statement += sql::kEsRecordAccount;
            params.emplace_back(*account);
        }
        statement += sql::kEsRecordOrder;
        auto rows = d.main.pool.Query(statement, params);
        for (auto& [created, data] :
             db::ReadRows(rows, StoredEsFromRow, db::LogAndSkip(d.log, base::Log::Level::kError, texts.scan_err))) {
            created = shared::ShownTime(d.lookup, created, ps);
            model::EngineeringServices es;
            // The record is fresh for each row, so no value carries over from the previous
            // document. One that fails to decode is dropped without a log line.
            if (!model::DecodeStrict(es, data)) continue;
            // Set after decoding, so the time from the database column replaces whatever the
            // document held.
            es.wellCreateTime = std::move(created);
            // Compares the name inside the document, exactly, with the registered names, which is
            // why decoding comes first.
            if (!wellname_map.contains(es.Wellname)) continue;
            NormalizeEs(es, ps);
            book.AddRow(Cells(es));
        }
    } catch (const db::Error& e) {
        d.log.Error(texts.query_err, e);
        // Rows already added are discarded with the workbook; no file is written.
        return Reply<model::getExCsvResp>::NoBodyNoEndLine();
    }
    model::getExCsvResp resp;
    resp.fileId = base::ExportXlsx(d.downloads, d.log, start, texts.label, book);
    return Reply<model::getExCsvResp>::Ok(std::move(resp));
}

}  // namespace

std::vector<std::string> GetEsWellName(db::Db db, base::Console& console, base::Log& log,
                                       const model::getEsCsvReq& req) {
    std::vector<std::string> out;
    try {
        std::string statement = sql::kEsWells;
        db::Params params;
        if (BothBounds(req)) {
            statement += sql::kEsWellsBetween;
            params.emplace_back(db.dialect.DateTimeParam(req.BeginTime));
            params.emplace_back(db.dialect.DateTimeParam(req.EndTime));
        }
        auto rows = db.pool.Query(statement, params);
        for (auto& name :
             db::ReadRows(rows, db::FirstText, [&console](const db::Error& e) { console.Println(e.what()); })) {
            out.push_back(std::move(name));
        }
    } catch (const db::Error& e) {
        log.Error(e.what());
        // Returns a new empty list, so a failure partway never hands back part of the names.
        return {};
    }
    return out;
}

void RegisterEsWorkbookRoutes(http::Router& router, const Deps& d) {
    // The handlers keep a pointer to kZh or kEn, which live as long as the program. Their copy of
    // Deps still holds references, so the objects behind it must outlive the routes.
    for (const auto& [name, texts] : {std::pair{"getEsCsv", &kZh}, std::pair{"getEsCsv_en", &kEn}}) {
        http::JsonOptions<model::getEsCsvReq> options;
        options.lines = http::Lines::kStdout;
        router.Json<model::getEsCsvReq>(
            name,
            [d, texts](const model::getEsCsvReq& req, const http::CallContext& ctx) {
                return GetEsCsv(d, req, ctx.start, *texts);
            },
            std::move(options));
    }
}

}  // namespace vesk::fieldservice
