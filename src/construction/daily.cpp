#include "construction/daily.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "base/config.hpp"
#include "base/decimal.hpp"
#include "base/log.hpp"
#include "construction/cmr_sql.hpp"
#include "db/db.hpp"
#include "db/main_pool.hpp"
#include "db/read_rows.hpp"
#include "shared/display.hpp"

namespace vesk::construction {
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
std::string MudText(float v) { return base::FixedNearestEven(static_cast<double>(v), 2); }

/// The reader of sql::kDailyDepth and sql::kDailyDrilling rows: the time as read, then the values.
Row TextRowFromRow(const db::Rows& rows) {
    return Row{rows.DateTime(0), rows.Text(1), rows.Text(2), rows.Text(3), rows.Text(4)};
}

/// A row of sql::kDailyMud as read, and its reader.
struct MudRow {
    std::array<float, 4> values;
    std::string time;
};
MudRow MudRowFromRow(const db::Rows& rows) {
    return MudRow{{rows.Real32(0), rows.Real32(1), rows.Real32(2), rows.Real32(3)}, rows.DateTime(4)};
}

/// The database name of the well from the register: the last row read gives it. A failed
/// statement gives no name and is not logged; a row that cannot be read is.
std::string WellDbName(db::Pool& main, base::Log& log, std::string_view wellname, std::string_view row_text) {
    std::string name;
    try {
        auto rows = main.Query(sql::kWellDbName, {std::string(wellname)});
        const auto skip_logged = db::LogAndSkip(log, base::Log::Level::kError, row_text);
        for (std::string& read : db::ReadRows(rows, db::FirstText, skip_logged)) name = std::move(read);
    } catch (const db::Error&) {
        return {};
    }
    return name;
}

/// Reads a list of text values (data1 or data2), keeping a row only when its values differ from
/// the last kept row's. False when the statement fails, with the list left empty.
bool ReadTextList(base::Log& log, db::Pool& pool, const char* statement, std::string_view query_text,
                  std::string_view row_text, std::vector<Row>& out) {
    try {
        auto rows = pool.Query(statement);
        std::array<std::string, 4> last{};
        const auto skip_logged = db::LogAndSkip(log, base::Log::Level::kInfo, row_text);
        for (Row& row : db::ReadRows(rows, TextRowFromRow, skip_logged)) {
            row.time = shared::NormalizeTime(row.time);
            if (row.v1 == last[0] && row.v2 == last[1] && row.v3 == last[2] && row.v4 == last[3]) continue;
            last = {row.v1, row.v2, row.v3, row.v4};
            out.push_back(std::move(row));
        }
    } catch (const db::Error& e) {
        log.Info(query_text, e);
        out.clear();
        return false;
    }
    return true;
}

/// Reads the mud list (data3): four 32-bit values and the time. Rows below the floor and rows
/// equal to the last kept one are dropped. False when the statement fails, with the list empty.
bool ReadMudList(base::Log& log, db::Pool& pool, std::string_view query_text, std::string_view row_text,
                 std::vector<Row>& out) {
    try {
        auto rows = pool.Query(sql::kDailyMud);
        std::array<float, 4> last{};
        const auto skip_logged = db::LogAndSkip(log, base::Log::Level::kInfo, row_text);
        for (MudRow& mud : db::ReadRows(rows, MudRowFromRow, skip_logged)) {
            const std::array<float, 4>& v = mud.values;
            if (std::all_of(v.begin(), v.end(), [](float f) { return f < kMudFloor; })) continue;
            if (v == last) continue;
            last = v;
            out.push_back(
                Row{shared::NormalizeTime(mud.time), MudText(v[0]), MudText(v[1]), MudText(v[2]), MudText(v[3])});
        }
    } catch (const db::Error& e) {
        log.Info(query_text, e);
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

DailyRead ReadDailyLists(db::Pool& main, const db::WellOpener& wells, base::Log& log, std::string_view wellname,
                         const DailyLogTexts& texts) {
    DailyRead out;
    const std::string name = WellDbName(main, log, wellname, texts.lookup_row);
    if (name.empty()) return out;
    std::unique_ptr<db::Pool> pool;
    try {
        pool = wells.Open(name);
    } catch (const db::Error&) {
        return out;
    }
    out.failed =
        !ReadTextList(log, *pool, sql::kDailyDepth, texts.depth_query, texts.text_row, out.lists.data1) ||
        !ReadTextList(log, *pool, sql::kDailyDrilling, texts.drilling_query, texts.text_row, out.lists.data2) ||
        !ReadMudList(log, *pool, texts.mud_query, texts.mud_row, out.lists.data3);
    return out;
}

DailyLists GetCmrRecordDataEx(db::Pool& main, const db::WellOpener& wells, base::Log& log, std::string_view wellname) {
    auto read = ReadDailyLists(main, wells, log, wellname, kReportTexts);
    SortNewestFirst(read.lists.data1);
    SortNewestFirst(read.lists.data2);
    SortNewestFirst(read.lists.data3);
    return std::move(read.lists);
}

}  // namespace vesk::construction
