/*
 * Checks where the daily tables land on the page, how their temperature and time cells read, and
 * when they break onto a new page. Each drawing test opens a recorded frame, sets its base, calls
 * DrawDailyTables and then compares the recorded operations, the page number or the final base
 * with fixed figures or with another run. The base is the running vertical position: it is set
 * after opening and before drawing, and it ends on the closing separator. The last test also
 * writes a real PDF and counts its pages with an outside tool.
 */
#include "construction/daily_tables.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "support/canvas_ops.hpp"

namespace vesk::construction {
namespace {

using pdf::CanvasOp;
using pdf::Frame;

using base::Lang;
using Kind = CanvasOp::Kind;
using Row = model::Cmr_input_record_ex;
using pdf::test::CellOp;
using pdf::test::LineOp;

// Left edge shared by the heading, the cells and the rules; the x values in the header cases are
// offsets from it. The separator runs from here to 540.8833, and the two ends add up to 595.
constexpr double kDailyMl = 54.1167;

// The temperature tests vary r2: "2" gives Fahrenheit, while "1", "3" and an empty string keep the
// stored Celsius value.
model::page_setting_req Settings(std::string r2, std::string r3 = "1", bool r4 = false) {
    model::page_setting_req ps;
    ps.r1 = "1";
    ps.r2 = std::move(r2);
    ps.r3 = std::move(r3);
    ps.r4 = r4;
    return ps;
}

// The rows share one readable time, so a test that needs an odd one overwrites it afterwards. v4
// is the text the depth table shows as a temperature; n = 0 gives an empty list.
std::vector<Row> Rows(int n, std::string v4 = "20") {
    std::vector<Row> rows;
    for (int i = 0; i < n; ++i) rows.push_back({"2024-03-07 09:05:01", "1", "2", "3", v4});
    return rows;
}

// Positions are sums of steps and widths, so they are compared within 1e-9, while kind, text and
// alignment must match exactly.
bool Near(const CanvasOp& a, const CanvasOp& b) {
    const auto eq = [](double x, double y) { return std::abs(x - y) < 1e-9; };
    return a.kind == b.kind && a.text == b.text && a.align == b.align && eq(a.x, b.x) && eq(a.y, b.y) &&
           eq(a.x2, b.x2) && eq(a.y2, b.y2) && eq(a.w, b.w) && eq(a.h, b.h);
}

// Finds an operation anywhere in the recording, which proves its presence but neither its order
// nor how often it was drawn.
bool Has(const std::vector<CanvasOp>& ops, const CanvasOp& want) {
    for (const CanvasOp& op : ops) {
        if (Near(op, want)) return true;
    }
    return false;
}

class DailyTablesTest : public ::testing::Test {
  protected:
    pdf::test::RecordedFrames frames_;
};

// Rounding to two decimals comes before conversion: 25.555 becomes 25.56, then 25.56 * 1.8 + 32 =
// 78.008, shown as 78.01, whereas converting first would give 77.999 and 78.00. Halves go away
// from zero, so 2.675 gives 2.68 although its nearest double lies slightly below. A result of zero
// carries no minus sign (-0.004), and text that cannot be read, such as one with a leading blank,
// counts as 0, hence 32.00 in Fahrenheit.
TEST(DailyTemperatureCellTest, RoundsThenConverts) {
    struct Case {
        const char* stored;
        const char* r2;
        const char* shown;
    };
    const Case cases[] = {
        {"25.555", "1", "25.56"}, {"25.555", "2", "78.01"}, {"0.125", "1", "0.13"},  {"-0.005", "1", "-0.01"},
        {"-0.004", "1", "0.00"},  {"100", "1", "100.00"},   {"100", "2", "212.00"},  {"", "1", "0.00"},
        {"", "2", "32.00"},       {"n/a", "1", "0.00"},     {"n/a", "2", "32.00"},   {"25.5", "", "25.50"},
        {"2.675", "3", "2.68"},   {" 5", "1", "0.00"},      {"1.5e1", "1", "15.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " r2=" + c.r2);
        EXPECT_EQ(DailyTemperatureCell(c.stored, Settings(c.r2)), c.shown);
    }
}

// Base before the block 152.0094 (the first body line's step): heading at 172.0094, each table
// one row, the next table's header 20 below the previous one's last rule.
TEST_F(DailyTablesTest, ColumnsAndHeadersOfBothLanguages) {
    struct HeaderCell {
        double y;
        double x;
        double w;
        const char* text;
    };
    struct Case {
        Lang lang;
        std::string r2;
        std::vector<HeaderCell> cells;
        std::vector<double> depth_rules;  // x of the depth table's vertical rules
        // Distance from the left edge to the right end of the horizontal rules: 505 puts it at
        // 559.1167, the last of the depth rules.
        double right_edge;
        // The closing rule lies 10 below the last table. The Chinese mud row ends at 312.0094 + 20
        // + 20 = 352.0094, giving 362.0094; the second line of the English header moves it to
        // 382.0094.
        double separator;
    };
    const Case cases[] = {
        {Lang::kZh,
         "2",
         {{192.0094, 0, 140, "时间"},
          {192.0094, 140, 75, "测深(m)"},
          {192.0094, 215, 90, "垂深(m)"},
          {192.0094, 305, 100, "井斜(°)"},
          {192.0094, 405, 105, "循环温度(℉)"},
          {252.0094, 0, 140, "时间"},
          {252.0094, 140, 75, "振动值(g)"},
          {252.0094, 215, 90, "钻压值(kN)"},
          {252.0094, 305, 100, "钻速值(r/min)"},
          {252.0094, 405, 105, "水平段长度(m)"},
          {312.0094, 0, 140, "时间"},
          {312.0094, 140, 110, "泥浆密度(g/cm^3)"},
          {312.0094, 250, 80, "泥浆粘度(s)"},
          {312.0094, 330, 75, "排量(L/s)"},
          {312.0094, 405, 100, "泥浆含沙量(%)"}},
         {54.1167, 194.1167, 269.1167, 359.1167, 459.1167, 559.1167},
         505,
         362.0094},
        {Lang::kEn,
         "1",
         {{192.0094, 0, 140, "Time"},
          {192.0094, 140, 60, "MD(m)"},
          {192.0094, 200, 60, "TVD(m)"},
          {192.0094, 260, 60, "INC(°)"},
          {192.0094, 320, 200, "Circulation Temperature(℃)"},
          {252.0094, 0, 140, "Time"},
          {252.0094, 140, 85, "Vibration(g)"},
          {252.0094, 225, 55, "WOB(kN)"},
          {252.0094, 280, 70, "ROP(r/min)"},
          {252.0094, 350, 170, "Length of horizontal(m)"},
          {312.0094, 0, 140, "Time"},
          {312.0094, 140, 90, "Mud Density"},
          {332.0094, 140, 90, "(g/cm^3)"},
          {312.0094, 230, 100, "Mud viscosity"},
          {332.0094, 230, 100, "(s)"},
          {312.0094, 330, 90, "Flow rate"},
          {332.0094, 330, 90, "(L/s)"},
          {312.0094, 420, 100, "Sand content"},
          {332.0094, 420, 100, "(%)"}},
         {54.1167, 194.1167, 254.1167, 314.1167, 374.1167, 574.1167},
         520,
         382.0094},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang == Lang::kZh ? "zh" : "en");
        auto frame = frames_.Open();
        frame->base = 152.0094;
        DrawDailyTables(*frame, Rows(1, "25.555"), Rows(1), Rows(1), c.lang, Settings(c.r2));
        // The recording belongs to the frame opened last, so front() is this case's heading on the
        // second pass too.
        const auto& ops = frames_.ops();
        const char* heading = c.lang == Lang::kZh ? "每日录入信息：" : "Daily Input Of Information：";
        EXPECT_TRUE(Near(ops.front(), pdf::test::TextOp(kDailyMl, 172.0094, heading)));
        for (const HeaderCell& h : c.cells) {
            SCOPED_TRACE(h.text);
            EXPECT_TRUE(Has(ops, CellOp(kDailyMl + h.x, h.y, h.w, 20, h.text)));
        }
        for (double x : c.depth_rules) EXPECT_TRUE(Has(ops, LineOp(x, 192.0094, x, 212.0094)));
        const double temp_x = c.lang == Lang::kZh ? 405 : 320;
        const double temp_w = c.lang == Lang::kZh ? 105 : 200;
        EXPECT_TRUE(Has(ops, CellOp(kDailyMl + temp_x, 212.0094, temp_w, 20, c.r2 == "2" ? "78.01" : "25.56")));
        // No rule divides the English mud header's two lines.
        if (c.lang == Lang::kEn) {
            EXPECT_FALSE(Has(ops, LineOp(kDailyMl, 332.0094, kDailyMl + c.right_edge, 332.0094)));
        }
        EXPECT_TRUE(Has(ops, LineOp(kDailyMl, 312.0094, kDailyMl + c.right_edge, 312.0094)));
        EXPECT_TRUE(Near(ops.back(), LineOp(kDailyMl, c.separator, 540.8833, c.separator)));
        EXPECT_NEAR(frame->base, c.separator, 1e-9);
    }
}

TEST_F(DailyTablesTest, PageTotals) {
    struct Case {
        const char* name;
        Lang lang;
        bool mud;  // the rows go to data3 instead of data1
        double heading;
        int rows;
        int pages;
        double separator;
    };
    // A page reached in mid-table repeats the header, so its first row is at 92.0094 and 33 rows
    // end at 752.0094. After a start break the rows begin 20 lower, which costs one row. A single
    // row left for a new page gives 92.0094 + 20 + 10 = 122.0094, or 142.0094 under the two-line
    // English mud header.
    const Case cases[] = {
        // Seven rows end exactly on the limit less the separator's 10; the eighth moves on.
        {"7 depth rows", Lang::kZh, false, 579.9906, 7, 1, 769.9906},
        {"8 depth rows", Lang::kZh, false, 579.9906, 8, 2, 122.0094},
        // The example of 40 rows under a heading at 600: 6 + 33 + 1.
        {"40 depth rows", Lang::kZh, false, 600, 40, 3, 122.0094},
        // A start-test break: the new page holds 32 rows, 31 under the English mud header.
        {"32 depth rows after a start break", Lang::kZh, false, 720, 32, 2, 762.0094},
        {"33 depth rows after a start break", Lang::kZh, false, 720, 33, 3, 122.0094},
        {"31 mud rows after a start break", Lang::kEn, true, 720, 31, 2, 762.0094},
        {"32 mud rows after a start break", Lang::kEn, true, 720, 32, 3, 142.0094},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto frame = frames_.Open();
        // Drawing moves down 20 before it writes the heading, so the base starts that much above
        // it. With 7 rows: heading 579.9906, header 599.9906, rows from 619.9906 to 759.9906,
        // separator 769.9906.
        frame->base = c.heading - 20;
        const auto rows = Rows(c.rows);
        // The other lists are empty and add no height, so the totals depend on one table alone.
        // The empty vector is spelled out because bare braces cannot be an operand of ?:.
        DrawDailyTables(*frame, c.mud ? std::vector<Row>{} : rows, {}, c.mud ? rows : std::vector<Row>{}, c.lang,
                        Settings("1"));
        EXPECT_EQ(frame->current_page, c.pages);
        EXPECT_NEAR(frame->base, c.separator, 1e-9);
    }
}

// An empty list draws neither a header nor a gap: the heading is at 750 and the rule at 760.
TEST_F(DailyTablesTest, EmptyListsLeaveTheHeadingAndTheSeparator) {
    auto frame = frames_.Open();
    frame->base = 730;
    DrawDailyTables(*frame, {}, {}, {}, Lang::kZh, Settings("1"));
    EXPECT_EQ(frames_.ops().size(), 3u);  // heading, line width, rule
    EXPECT_EQ(frame->current_page, 1);
    EXPECT_NEAR(frame->base, 760, 1e-9);
}

// The exporter and the dry run draw the same operations but for the time cells; a time that
// cannot be written leaves its cell empty in the exporter and moves nothing.
TEST_F(DailyTablesTest, ExporterAndDryRunDifferOnlyInTimeCells) {
    shared::LookupTables tables;
    // The month names have to be there before the exporter writes a time such as 07/June/2024.
    tables.FillMonthEnName();
    const auto ps = Settings("1", "3", true);
    // Forty rows do not fit on one page, so the comparison also covers page breaks and repeated
    // headers.
    std::vector<Row> data1 = Rows(40);
    data1[0].time = "2024-03-07";
    data1[1].time = "2024-06-07 10:00:00";
    const std::vector<Row> data2 = Rows(3);
    std::vector<Row> data3 = Rows(2);
    data3[1].time = "2024/03/07 09:05:01";

    for (const Lang lang : {Lang::kZh, Lang::kEn}) {
        SCOPED_TRACE(lang == Lang::kZh ? "zh" : "en");
        auto dry = frames_.Open(Frame::Output::kCount);
        dry->base = 600;
        DrawDailyTables(*dry, data1, data2, data3, lang, ps);
        // A copy is needed, because opening the exporter's frame below replaces what ops() shows.
        const std::vector<CanvasOp> dry_ops = frames_.ops();

        std::ostringstream echo;
        auto exporter = frames_.Open(Frame::Output::kPdf);
        exporter->base = 600;
        DrawDailyTables(*exporter, data1, data2, data3, lang, ps, DailyTimeCells{&tables, &echo});
        const std::vector<CanvasOp>& ops = frames_.ops();

        EXPECT_EQ(exporter->current_page, dry->current_page);
        // Exact equality holds because both runs add the same steps in the same order.
        EXPECT_EQ(exporter->base, dry->base);
        ASSERT_EQ(ops.size(), dry_ops.size());
        std::vector<std::pair<std::string, std::string>> differences;
        for (std::size_t i = 0; i < ops.size(); ++i) {
            // Borrowing the dry run's text lets Near compare everything else; the texts are
            // compared separately below.
            CanvasOp same_text = ops[i];
            same_text.text = dry_ops[i].text;
            EXPECT_TRUE(Near(same_text, dry_ops[i])) << ToString(ops[i]);
            // The pairs keep the drawing order, so the first ones come from data1 and the last
            // from data3.
            if (ops[i].text != dry_ops[i].text) differences.emplace_back(dry_ops[i].text, ops[i].text);
        }
        // Every time cell differs: the user's form, or empty where the time cannot be read.
        ASSERT_EQ(differences.size(), 40u + 3 + 2);
        EXPECT_EQ(differences[0], std::make_pair(std::string("2024-03-07"), std::string()));
        EXPECT_EQ(differences[1],
                  std::make_pair(std::string("2024-06-07 10:00:00"), std::string("07/June/2024 10:00:00")));
        EXPECT_EQ(differences[2].second, "07/Mar/2024 09:05:01");
        EXPECT_EQ(differences.back(), std::make_pair(std::string("2024/03/07 09:05:01"), std::string()));

        std::string want_echo;
        // Only the Chinese report echoes, and it echoes the stored times of data1, including the
        // one whose cell stays empty.
        if (lang == Lang::kZh) {
            for (const Row& row : data1) want_echo += row.time + "\n";
        }
        EXPECT_EQ(echo.str(), want_echo);

        exporter->Close({{kDailyMl, "end"}});
        // An empty name stops the test here, before pdfinfo is run on a file that does not exist.
        const std::string name = exporter->Write();
        ASSERT_FALSE(name.empty());
        const std::string info = pdf::test::RunCommand("pdfinfo " + (frames_.folder() / (name + ".pdf")).string());
        const std::size_t pages = info.find("Pages:");
        ASSERT_NE(pages, std::string::npos) << info;
        // Skips the six characters of "Pages:"; stoi passes over the blanks before the number.
        EXPECT_EQ(std::stoi(info.substr(pages + 6)), exporter->current_page);
    }
}

}  // namespace
}  // namespace vesk::construction
