// The fleet summary: online and offline wells, test-type counts of the online wells and the
// batteries that served each online well.
#include <optional>
#include <string>
#include <vector>

#include "db/count.hpp"
#include "db/read_rows.hpp"
#include "http/router.hpp"
#include "model/well_register.hpp"
#include "wells/deps.hpp"
#include "wells/register_routes.hpp"
#include "wells/register_sql.hpp"
#include "wells/register_text.hpp"

namespace vesk::wells {
namespace {

constexpr const char* kLabel = "getWellAnalysisResult";

struct BatteryWords {
    const char* entry;  ///< battery code, hours of use
    const char* well;   ///< well name, the well's entries
};
constexpr BatteryWords kZhWords{"电池编码:%s 使用时间(h): %s", "井:%s %s"};
constexpr BatteryWords kEnWords{"Battery code:%s Use time(h): %s", "Wellname:%s %s"};

/// Fills the two "%s" of a pattern in order.
std::string Fill(std::string_view pattern, std::string_view first, std::string_view second) {
    std::string out;
    const auto a = pattern.find("%s");
    const auto b = pattern.find("%s", a + 2);
    out.append(pattern.substr(0, a)).append(first);
    out.append(pattern.substr(a + 2, b - a - 2)).append(second);
    out.append(pattern.substr(b + 2));
    return out;
}

void JoinBlank(std::string& text, const std::string& piece) {
    if (!text.empty()) text += ' ';
    text += piece;
}

/// The rule for a row that cannot be read: "<label> scan Error" in the log, the row skipped.
auto LogScanError(base::Log& log) {
    return db::LogAndSkip(log, base::Log::Level::kError, std::string(kLabel) + " scan Error");
}

/// Counts each test-type record of a well once, under the first of its bits 16, 8, 4, 2, 1.
void CountTestTypes(db::Pool& main, base::Log& log, const std::string& well, model::getWellAnalysisResultResp& resp) {
    std::vector<std::int64_t> masks;
    try {
        auto rows = main.Query(sql::kWellTypes, {well});
        for (const std::int64_t mask : db::ReadRows(rows, db::FirstInt, LogScanError(log))) masks.push_back(mask);
    } catch (const db::Error&) {
        // A failed statement leaves the well's test types out, without a log line.
    }
    for (const auto mask : masks) {
        if (mask & 16) {
            ++resp.gamma2;
        } else if (mask & 8) {
            ++resp.gamma1;
        } else if (mask & 4) {
            ++resp.resistivity;
        } else if (mask & 2) {
            ++resp.near_bit;
        } else if (mask & 1) {
            ++resp.mwd;
        }
    }
}

/// The battery entries of one well: each code that served it with every total row it has.
std::string BatteryEntries(db::Pool& main, const std::string& well, const BatteryWords& words) {
    std::vector<std::string> codes;
    try {
        auto rows = main.Query(sql::kWellBatteries, {well});
        while (rows.Next()) {
            if (auto code = rows.TextOrNull(0)) codes.push_back(std::move(*code));
        }
    } catch (const db::Error&) {
        return {};
    }
    std::string entries;
    for (const auto& code : codes) {
        try {
            auto rows = main.Query(sql::kBatteryUse, {code});
            for (const std::string& hours : db::ReadRows(rows, db::FirstText, db::kSkipQuietly)) {
                JoinBlank(entries, Fill(words.entry, code, hours));
            }
        } catch (const db::Error&) {
        }
    }
    return entries;
}

std::optional<model::getWellAnalysisResultResp> FleetSummary(db::Pool& main, base::Log& log,
                                                             const BatteryWords& words) {
    model::getWellAnalysisResultResp resp;
    try {
        resp.well_offline = db::GetRecordCount(main, sql::kCountOffline, {}, log);
    } catch (const db::Error& e) {
        log.Error(std::string(kLabel) + " count Query Error", e.what());
        return std::nullopt;
    }

    // The online wells are read whole before the per-well statements run, so one request never
    // holds two connections of the main pool.
    std::vector<std::string> online;
    try {
        auto rows = main.QueryAll(sql::kOnlineNames);
        const auto log_scan_error = LogScanError(log);
        try {
            for (std::string& name : db::ReadRows(rows, db::FirstText, log_scan_error))
                online.push_back(std::move(name));
        } catch (const db::Error& e) {
            log_scan_error(e);
        }
    } catch (const db::Error& e) {
        log.Error(std::string(kLabel) + " Query Error", e);
        return std::nullopt;
    }

    for (const auto& well : online) {
        ++resp.well_online;
        CountTestTypes(main, log, well, resp);
        const auto entries = BatteryEntries(main, well, words);
        if (!entries.empty()) JoinBlank(resp.context, Fill(words.well, well, entries));
    }
    return resp;
}

}  // namespace

void RegisterFleetSummaryRoutes(http::Router& router, const Deps& d) {
    router.Json<model::getSeriesWarningCsv_req>(
        "getWellAnalysisResult",
        [d](const auto&) { return detail::ListReply(FleetSummary(d.main.pool, d.log, kZhWords)); },
        {http::Lines::kLog, kLabel, {}});
    router.Json<model::getSeriesWarningCsv_req>(
        "getWellAnalysisResult_en",
        [d](const auto&) { return detail::ListReply(FleetSummary(d.main.pool, d.log, kEnWords)); },
        {http::Lines::kLog, kLabel, {}});
}

}  // namespace vesk::wells
