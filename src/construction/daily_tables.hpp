#pragma once
// The daily block of the construction management report: its heading, the daily depth and
// temperature, drilling parameter and mud tables, and the rule that closes the block.
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "construction/daily_row.hpp"
#include "model/settings.hpp"
#include "pdf/frame.hpp"
#include "pdf/frame_table.hpp"
#include "shared/lookup_tables.hpp"

namespace vesk::construction {

/// How a layout writes the time cells of the daily tables.
struct DailyTimeCells {
    /// The exporter: every time in the user's date form, with the month names of these tables
    /// (a time that cannot be read gives an empty cell). Null: the dry run, which writes the
    /// stored times; the cells keep their sizes, so the page count is the same.
    const shared::LookupTables* tables = nullptr;
    /// Where the Chinese exporter writes each depth row's stored time, one line per row
    /// (standard output in the service). Not used by the English exporter or a dry run.
    std::ostream* time_echo = nullptr;
};

/// The daily block, drawn by every builder of the report (both exporters and both dry runs)
/// right after the working condition section's closing rule:
///  1. the heading "每日录入信息：" / "Daily Input Of Information：" as a frame line at margin_left,
///     drawn whatever the lists hold;
///  2. the depth and temperature table of data1, its temperatures parsed, rounded to two places
///     and, when ps_info.r2 is "2", converted to ℉ (the header's unit follows the same test);
///  3. the drilling parameter table of data2 and 4. the mud table of data3 (two header lines in
///     English), their values as stored;
///  5. the separator that closes the block.
/// An empty list draws no table. Each table starts one span below what stands above it and
/// moves to a new page when it cannot fit its header and first row. base ends at the closing
/// rule; page breaks on the way have written their footers and raised current_page.
void DrawDailyTables(pdf::Frame& frame, const std::vector<model::Cmr_input_record_ex>& data1,
                     const std::vector<model::Cmr_input_record_ex>& data2,
                     const std::vector<model::Cmr_input_record_ex>& data3, base::Lang lang,
                     const model::page_setting_req& ps_info, const DailyTimeCells& time_cells = {});

/// The layouts of the three daily tables (columns, right edge, header band, start test);
/// the depth table's temperature header follows ps_info.r2.
pdf::TableLayout DailyDepthTableLayout(base::Lang lang, const model::page_setting_req& ps_info);
pdf::TableLayout DailyDrillingTableLayout(base::Lang lang);
pdf::TableLayout DailyMudTableLayout(base::Lang lang);

/// The temperature cell of the depth table: the stored ℃ text read as a number (0 when it is
/// not one), rounded to two places by decimal rounding, converted to ℉ and rounded again when
/// r2 is "2", written with two decimals and never as a negative zero.
std::string DailyTemperatureCell(std::string_view stored, const model::page_setting_req& ps_info);

}  // namespace vesk::construction
