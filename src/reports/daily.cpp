#include "reports/daily.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "base/decimal.hpp"
#include "db/db.hpp"
#include "db/main_pool.hpp"
#include "reports/cmr_sql.hpp"
#include "shared/display.hpp"
#include "shared/services.hpp"

namespace vesk::reports {
namespace {

using Row = model::Cmr_input_record_ex;

/// Mud readings whose four values all lie below this are not readings.
constexpr float kMudFloor = 0.001f;

constexpr DailyLogTexts kReportTexts{
    "get_cmr_record_data_ex scan database err:", "get_cmr_record_data_ex Query Error",
    "get_cmr_record_data_ex Query Error",        "get_cmr_record_data Query Error",
    "get_cmr_record_data_ex Query Error",        "get_cmr Query Error",
};

/// A mud value with two decimals, correctly rounded from its 32-bit value.
std::string MudText(float v) { return core::FixedNearestEven(static_cast<double>(v), 2); }

/// The database name of the well from the register: the last row read gives it. A failed
/// statement gives no name and is not logged; a row that cannot be read is.
std::string WellDbName(core::Services& s, std::string_view wellname, std::string_view row_text) {
    std::string name;
    try {
        auto rows = s.main.Query(sql::kWellDbName, {std::string(wellname)});
        while (rows.Next()) {
            try {
                name = rows.Text(0);
            } catch (const core::db::Error& e) {
                s.log.Error(row_text, e);
            }
        }
    } catch (const core::db::Error&) {
        return {};
    }
    return name;
}

/// Reads a list of text values (data1 or data2), keeping a row only when its values differ from
/// the last kept row's. False when the statement fails, with the list left empty.
bool ReadTextList(core::Services& s, core::db::Pool& pool, const char* statement, std::string_view query_text,
                  std::string_view row_text, std::vector<Row>& out) {
    try {
        auto rows = pool.Query(statement);
        std::array<std::string, 4> last{};
        while (rows.Next()) {
            Row row;
            try {
                row.time = rows.DateTime(0);
                row.v1 = rows.Text(1);
                row.v2 = rows.Text(2);
                row.v3 = rows.Text(3);
                row.v4 = rows.Text(4);
            } catch (const core::db::Error& e) {
                s.log.Info(row_text, e);
                continue;
            }
            row.time = core::NormalizeTime(row.time);
            if (row.v1 == last[0] && row.v2 == last[1] && row.v3 == last[2] && row.v4 == last[3]) continue;
            last = {row.v1, row.v2, row.v3, row.v4};
            out.push_back(std::move(row));
        }
    } catch (const core::db::Error& e) {
        s.log.Info(query_text, e);
        out.clear();
        return false;
    }
    return true;
}

/// Reads the mud list (data3): four 32-bit values and the time. Rows below the floor and rows
/// equal to the last kept one are dropped. False when the statement fails, with the list empty.
bool ReadMudList(core::Services& s, core::db::Pool& pool, std::string_view query_text, std::string_view row_text,
                 std::vector<Row>& out) {
    try {
        auto rows = pool.Query(sql::kDailyMud);
        std::array<float, 4> last{};
        while (rows.Next()) {
            std::array<float, 4> v{};
            std::string time;
            try {
                for (int i = 0; i < 4; ++i) v[static_cast<std::size_t>(i)] = rows.Real32(i);
                time = rows.DateTime(4);
            } catch (const core::db::Error& e) {
                s.log.Info(row_text, e);
                continue;
            }
            if (std::all_of(v.begin(), v.end(), [](float f) { return f < kMudFloor; })) continue;
            if (v == last) continue;
            last = v;
            out.push_back(Row{core::NormalizeTime(time), MudText(v[0]), MudText(v[1]), MudText(v[2]), MudText(v[3])});
        }
    } catch (const core::db::Error& e) {
        s.log.Info(query_text, e);
        out.clear();
        return false;
    }
    return true;
}

/// Readings of equal time keep the order in which they were read.
void SortNewestFirst(std::vector<Row>& rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.time > b.time; });
}

}  // namespace

DailyRead ReadDailyLists(core::Services& s, std::string_view wellname, const DailyLogTexts& texts) {
    DailyRead out;
    const std::string name = WellDbName(s, wellname, texts.lookup_row);
    if (name.empty()) return out;
    const std::unique_ptr<core::db::Pool> pool = core::db::GetOdbcConn(s.settings, s.log, name);
    if (!pool) return out;
    out.failed = !ReadTextList(s, *pool, sql::kDailyDepth, texts.depth_query, texts.text_row, out.lists.data1) ||
                 !ReadTextList(s, *pool, sql::kDailyDrilling, texts.drilling_query, texts.text_row, out.lists.data2) ||
                 !ReadMudList(s, *pool, texts.mud_query, texts.mud_row, out.lists.data3);
    return out;
}

DailyLists GetCmrRecordDataEx(core::Services& s, std::string_view wellname) {
    auto read = ReadDailyLists(s, wellname, kReportTexts);
    SortNewestFirst(read.lists.data1);
    SortNewestFirst(read.lists.data2);
    SortNewestFirst(read.lists.data3);
    return std::move(read.lists);
}

}  // namespace vesk::reports
