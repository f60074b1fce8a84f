/*
 * Lays out and draws the three daily tables of the report: depth and temperature, drilling, and
 * mud. The layout functions give column positions and headers by language, and DrawDailyTables
 * pairs each layout with rows of five cells, so the columns and the cells must keep the same
 * order. Time cells depend on the lookup tables being supplied, and temperatures follow the user's
 * unit setting.
 */
#include "construction/daily_tables.hpp"

#include "base/decimal.hpp"
#include "construction/cmr_number.hpp"
#include "shared/display.hpp"

namespace vesk::construction {

using pdf::DrawTable;
using pdf::Frame;
using pdf::TableColumn;
using pdf::TableLayout;
using pdf::TableRow;

namespace {

using Row = model::Cmr_input_record_ex;
using base::Lang;

constexpr double kZhRightEdge = 505;
// The last column of each English table ends exactly here, for example 350 + 170 in the drilling
// table.
constexpr double kEnRightEdge = 520;

// The lower header is left empty by the tables with one header line; the English mud table puts
// its units there.
TableColumn Col(double x, double width, std::string header, std::string header_lower = {}) {
    TableColumn column;
    column.x = x;
    column.width = width;
    column.header = std::move(header);
    column.header_lower = std::move(header_lower);
    return column;
}

// Only the exact text "2" selects Fahrenheit; an empty or different setting means Celsius.
bool Fahrenheit(const model::page_setting_req& ps) { return ps.r2 == "2"; }

TableLayout OneLineLayout(Lang lang) {
    TableLayout layout;
    layout.right_edge = lang == Lang::kZh ? kZhRightEdge : kEnRightEdge;
    layout.header_lines = 1;
    layout.lead = 3;
    return layout;
}

// Without lookup tables the stored time is printed as it is, whatever the user's settings say.
std::string TimeCell(const Row& row, const DailyTimeCells& cells, const model::page_setting_req& ps) {
    if (!cells.tables) return row.time;
    return shared::DoTimeByPs(*cells.tables, row.time, ps);
}

}  // namespace

// Rounds the Celsius value before converting and rounds again afterwards, which can change the
// last digit: "36.666" becomes 36.67, then 98.006, and prints "98.01", while converting the
// unrounded value would give 98.00. A text that is not a number counts as 0 and prints "0.00", or
// "32.00" in Fahrenheit.
std::string DailyTemperatureCell(std::string_view stored, const model::page_setting_req& ps_info) {
    double t = base::RoundHalfAway(ParseNumberOrZero(stored), 2);
    if (Fahrenheit(ps_info)) t = base::RoundHalfAway(shared::CelsiusToFahrenheit(t), 2);
    return base::RoundHalfAwayFixed(t, 2);
}

// Each column starts where the one before it ends (140 + 75 = 215, 215 + 90 = 305), so a changed
// width means shifting the x of the columns after it. The same holds for the other two tables.
TableLayout DailyDepthTableLayout(Lang lang, const model::page_setting_req& ps_info) {
    TableLayout layout = OneLineLayout(lang);
    const bool f = Fahrenheit(ps_info);
    if (lang == Lang::kZh) {
        layout.columns = {
            Col(0, 140, "时间"),
            Col(140, 75, "测深(m)"),
            Col(215, 90, "垂深(m)"),
            Col(305, 100, "井斜(°)"),
            Col(405, 105, f ? "循环温度(℉)" : "循环温度(℃)"),
        };
    } else {
        layout.columns = {
            Col(0, 140, "Time"),
            Col(140, 60, "MD(m)"),
            Col(200, 60, "TVD(m)"),
            Col(260, 60, "INC(°)"),
            Col(320, 200, f ? "Circulation Temperature(℉)" : "Circulation Temperature(℃)"),
        };
    }
    return layout;
}

TableLayout DailyDrillingTableLayout(Lang lang) {
    TableLayout layout = OneLineLayout(lang);
    if (lang == Lang::kZh) {
        layout.columns = {
            Col(0, 140, "时间"),
            Col(140, 75, "振动值(g)"),
            Col(215, 90, "钻压值(kN)"),
            Col(305, 100, "钻速值(r/min)"),
            Col(405, 105, "水平段长度(m)"),
        };
    } else {
        layout.columns = {
            Col(0, 140, "Time"),
            Col(140, 85, "Vibration(g)"),
            Col(225, 55, "WOB(kN)"),
            Col(280, 70, "ROP(r/min)"),
            Col(350, 170, "Length of horizontal(m)"),
        };
    }
    return layout;
}

TableLayout DailyMudTableLayout(Lang lang) {
    TableLayout layout = OneLineLayout(lang);
    if (lang == Lang::kZh) {
        layout.columns = {
            Col(0, 140, "时间"),       Col(140, 110, "泥浆密度(g/cm^3)"), Col(250, 80, "泥浆粘度(s)"),
            Col(330, 75, "排量(L/s)"), Col(405, 100, "泥浆含沙量(%)"),
        };
    } else {
        // Overrides the one-line defaults, because the units stand on a second header line here.
        layout.header_lines = 2;
        layout.lead = 4;
        layout.columns = {
            Col(0, 140, "Time"),
            Col(140, 90, "Mud Density", "(g/cm^3)"),
            Col(230, 100, "Mud viscosity", "(s)"),
            Col(330, 90, "Flow rate", "(L/s)"),
            Col(420, 100, "Sand content", "(%)"),
        };
    }
    return layout;
}

void DrawDailyTables(Frame& frame, const std::vector<Row>& data1, const std::vector<Row>& data2,
                     const std::vector<Row>& data3, Lang lang, const model::page_setting_req& ps_info,
                     const DailyTimeCells& time_cells) {
    frame.Line(frame.geo().margin_left, lang == Lang::kZh ? "每日录入信息：" : "Daily Input Of Information：");

    // The echo needs the lookup tables, a stream and the Chinese report together. It writes the
    // stored times of the first list only, before they are formatted.
    const bool echo = time_cells.tables && time_cells.time_echo && lang == Lang::kZh;
    std::vector<TableRow> rows;
    rows.reserve(data1.size());
    for (const Row& row : data1) {
        if (echo) *time_cells.time_echo << row.time << '\n';
        // Only this table converts its fourth value; the drilling and mud rows built below print
        // theirs as stored.
        rows.push_back(
            {TimeCell(row, time_cells, ps_info), row.v1, row.v2, row.v3, DailyTemperatureCell(row.v4, ps_info)});
    }
    DrawTable(frame, DailyDepthTableLayout(lang, ps_info), rows);

    const auto plain_rows = [&](const std::vector<Row>& data) {
        std::vector<TableRow> out;
        out.reserve(data.size());
        for (const Row& row : data) out.push_back({TimeCell(row, time_cells, ps_info), row.v1, row.v2, row.v3, row.v4});
        return out;
    };
    // The tables share one frame and are drawn one after another, so the order of these calls is
    // their order in the report. An empty list still reaches DrawTable, with a layout and no rows.
    DrawTable(frame, DailyDrillingTableLayout(lang), plain_rows(data2));
    DrawTable(frame, DailyMudTableLayout(lang), plain_rows(data3));

    frame.Separator();
}

}  // namespace vesk::construction
