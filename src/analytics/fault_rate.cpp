// getfr, exportfr, exportfr_en: fault counts and footage merged by the acting user's settings.
#include "analytics/fault_rate.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "analytics/common.hpp"
#include "analytics/csv_export.hpp"
#include "analytics/routes.hpp"
#include "analytics/sql.hpp"
#include "base/decimal.hpp"
#include "db/number_text.hpp"
#include "db/read_rows.hpp"

namespace vesk::analytics {
namespace {

using model::faultRate;

// Column order follows the `fields` array in GetFaultRateCsv: series, count, footage, rate. Both
// headers and that array change together.
const std::vector<std::string> kHeaderZh = {"仪器系列号", "维修次数", "总进尺(万米)", "故障率"};
const std::vector<std::string> kHeaderEn = {"Instrument Series No.", "Maintenance Times", "Total foot(10,000m)",
                                            "Failure Rate(maintenance frequency/10,000m)"};

/// Reads a row of sql::kFaultRateRows. Throws db::Error when a column is NULL or unreadable,
/// or the count does not fit 32 bits.
FaultRateRow FaultRateFromRow(const db::Rows& rows) {
    FaultRateRow row;
    row.series = rows.Text(0);
    row.fault_cnt = ReadInt32(rows, 1);
    row.depth = rows.Text(2);
    // A NULL here still throws and so drops the row, although the rate is worked out afresh from
    // faults and metres.
    rows.Text(3);  // the stored rate: read with the row, never shown
    return row;
}

/// Every entry of the view with footage and rate in `form`. Query failures and unreadable rows
/// are logged under `label`; a failed query gives no entries.
std::vector<faultRate> Entries(db::Pool& main, base::Log& log, const std::string& label, const std::string& filter,
                               const SeriesMap& map, RateForm form) {
    std::vector<FaultRateRow> rows;
    try {
        auto result = main.Query(sql::kFaultRateRows);
        const auto log_row = db::LogAndSkip(log, base::Log::Level::kError, label + " scan err:");
        for (auto& row : db::ReadRows(result, FaultRateFromRow, log_row)) rows.push_back(std::move(row));
    } catch (const db::Error& e) {
        // Rows gathered before the error are dropped as well, so no entry is built from part of
        // the view.
        log.Error(label + " query err:", e.what());
        return {};
    }
    // Merging comes before formatting because a merged rate has to be taken from the summed faults
    // and metres.
    auto entries = CollectFaultRates(std::move(rows), filter, map);
    for (auto& entry : entries) SetFootageAndRate(entry, form);
    return entries;
}

model::getFaultRateResp GetFaultRate(db::Pool& main, base::Log& log, const model::getFaultRateReq& req) {
    const SeriesMap map = GetMsSeriesMapNewSeries(GetFrSettingByUser(main, log, req.op_user));
    auto entries = Entries(main, log, "getFaultRate", req.series, map, kPageRate);
    model::getFaultRateResp resp;
    // Counts the merged entries before paging, and has to be read before the vector is moved into
    // PageInMemory.
    resp.total = static_cast<std::int32_t>(entries.size());
    resp.data = PageInMemory(std::move(entries), req.index, req.count);
    return resp;
}

http::Reply<model::MhExportResp> GetFaultRateCsv(const Deps& d, const model::faultRateExportReq& req,
                                                 const http::CallContext& ctx, bool en) {
    const std::string label = en ? "getFaultRateCsv_en" : "getFaultRateCsv";
    const SeriesMap map = GetMsSeriesMapNewSeries(GetFrSettingByUser(d.main.pool, d.log, req.op_user));
    // Capturing by reference works because the callback runs before CreateFirstCsv returns.
    return CreateFirstCsv(d.downloads, d.console, d.log, ctx, label, [&](CsvTable& table) {
        table.header = en ? kHeaderEn : kHeaderZh;
        for (const auto& entry : Entries(d.main.pool, d.log, label, req.series, map, kExportRate)) {
            const std::string fields[] = {entry.series, std::to_string(entry.repairCnt), entry.total_footage,
                                          entry.rate};
            table.Add(fields);
        }
    });
}

}  // namespace

// Strict on purpose: "12.5m" stops before the end, "1e400" is out of range and "inf" is not
// finite, so each gives 0. A negative number such as "-5" is returned as it is.
double ParseDepth(std::string_view text) {
    // std::from_chars takes no leading plus, so it is cut off here. Without the second check "+-5"
    // would then be read as -5.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-')) return 0;
    }
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return 0;
    return v;
}

std::vector<faultRate> CollectFaultRates(std::vector<FaultRateRow> rows, const std::string& filter,
                                         const SeriesMap& map) {
    std::vector<faultRate> entries;
    // Holds indexes, not pointers, because `entries` may reallocate as it grows. Unmapped rows are
    // not recorded: with A mapped to N and N itself unmapped, rows A (2 faults, 1000 m), N (1, 500
    // m), A (3, 2000 m) give N with 5 and 3000 m, then a separate N with 1 and 500 m.
    std::unordered_map<std::string, std::size_t> position;  // new number -> its entry
    for (auto& row : rows) {
        // The filter sees the stored number, before mapping, so searching for a new number does
        // not find rows stored under the old one.
        if (!filter.empty() && row.series.find(filter) == std::string::npos) continue;
        const double metres = ParseDepth(row.depth);
        const auto mapped = map.find(row.series);
        if (mapped != map.end()) {
            if (const auto at = position.find(mapped->second); at != position.end()) {
                faultRate& entry = entries[at->second];
                entry.repairCnt = WrapAdd(entry.repairCnt, row.fault_cnt);
                entry.tfootage += metres;
                continue;
            }
            position.emplace(mapped->second, entries.size());
        }
        faultRate entry;
        if (mapped != map.end()) {
            entry.series = mapped->second;
        } else {
            entry.series = std::move(row.series);
        }
        entry.repairCnt = row.fault_cnt;
        entry.tfootage = metres;
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Needs the final sum in `tfootage`. For 3 faults over 25000 m the footage is "2.5000" and the
// quotient 30000 / 25000 = 1.2.
void SetFootageAndRate(faultRate& entry, RateForm form) {
    // Written as a negation so that NaN is caught along with zero and negative sums, before the
    // division below.
    if (!(entry.tfootage > 0)) {
        entry.total_footage = "0";
        entry.rate = "0";
        return;
    }
    // Room for the largest double in "%.4f" form, which has a little over 300 digits before the
    // point.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.4f", entry.tfootage / 10000);
    entry.total_footage = buf;
    // Widened before multiplying: as a 32-bit product it would overflow from 214749 faults on.
    const double q = static_cast<double>(static_cast<std::int64_t>(entry.repairCnt) * 10000) / entry.tfootage;
    const double r = base::RoundHalfAway(q, form.places);
    // The threshold is applied after rounding: 1 fault over 400000 m is 0.025, which kPageRate
    // rounds to 0 and writes as "0", while kExportRate keeps it. Negative rates, possible after a
    // wrapped sum, also become "0".
    entry.rate = r < form.threshold ? "0" : db::FormatReal(r);
}

void RegisterFaultRateRoutes(http::Router& router, const Deps& d) {
    using http::CallContext;
    using http::JsonOptions;
    using http::Lines;
    // Each handler holds its own copy of Deps, but the reference members in it still point outside
    // and must outlive the router.
    router.Json<model::getFaultRateReq>(
        "getfr", [d](const model::getFaultRateReq& req) { return GetFaultRate(d.main.pool, d.log, req); },
        JsonOptions<model::getFaultRateReq>{Lines::kStdout, "getFaultRate", {}});
    router.Json<model::faultRateExportReq>(
        "exportfr",
        [d](const model::faultRateExportReq& req, const CallContext& ctx) {
            return GetFaultRateCsv(d, req, ctx, false);
        },
        JsonOptions<model::faultRateExportReq>{Lines::kStdout, "getFaultRateCsv", {}});
    router.Json<model::faultRateExportReq>(
        "exportfr_en",
        [d](const model::faultRateExportReq& req, const CallContext& ctx) {
            return GetFaultRateCsv(d, req, ctx, true);
        },
        JsonOptions<model::faultRateExportReq>{Lines::kStdout, "getFaultRateCsv_en", {}});
}

}  // namespace vesk::analytics
