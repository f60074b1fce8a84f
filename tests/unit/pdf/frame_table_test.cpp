/*
 * Checks how DrawTable lays out ruled tables over pages, by comparing recorded canvas operations
 * with exact coordinates. A test opens a recording frame, sets its base to a chosen height, draws
 * a table and then reads the operations, the page number and the final base. The base is the
 * bottom of what was drawn last and y grows downwards, so a table starts one 20-point line below
 * it and its rows follow without a gap. Portrait content may reach down to 769.9906, and the
 * starting bases are chosen to end on that limit, just over it or well past it.
 */
#include "pdf/frame_table.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "support/canvas_ops.hpp"

namespace vesk::pdf {
namespace {

using Kind = CanvasOp::Kind;
using test::CellOp;
using test::ExpectOps;
using test::LineOp;
using test::TextOp;
using test::ValueOp;

constexpr double kFrameMl = 54.1167;  // margin_left of the portrait page

// Gives the closest double above v, so that a start position misses the limit by the smallest
// possible amount and a strict comparison can be told from a loose one.
double JustAbove(double v) { return std::nextafter(v, 1e9); }

// Rows of one text each, "r0", "r1", ...
std::vector<TableRow> NumberedRows(int n) {
    std::vector<TableRow> rows;
    // The "r" prefix lets a test tell row cells from the header's "H" and "(u)".
    for (int i = 0; i < n; ++i) rows.push_back({"r" + std::to_string(i)});
    return rows;
}

TableLayout OneColumn(int header_lines) {
    TableLayout layout;
    layout.columns = {{.x = 0, .width = 100, .header = "H", .header_lower = header_lines == 2 ? "(u)" : ""}};
    layout.right_edge = 100;
    layout.header_lines = header_lines;
    // The start test needs room for the gap line, the header's own lines and one row: 3 lines for
    // a one-line header, 4 for a two-line one.
    layout.lead = header_lines + 2;
    return layout;
}

// The y of the first rule drawn from index first on: the header's top.
double FirstRuleY(const std::vector<CanvasOp>& ops, std::size_t first) {
    for (std::size_t i = first; i < ops.size(); ++i) {
        // Verticals are kLine operations too; this finds the header's top only because the top
        // rule is drawn before them.
        if (ops[i].kind == Kind::kLine) return ops[i].y;
    }
    // No rule is drawn at a negative height, so a table without rules fails the caller's
    // comparison.
    return -1;
}

class FrameTableTest : public ::testing::Test {
  protected:
    // The loops below rely on Open starting an empty recording, since they read it from a fixed
    // index on each turn.
    test::RecordedFrames frames_;
};

// The start test passes with 689.9906 + 3 * 20 = 749.9906. The header then begins at 709.9906 and
// row a2 ends exactly on 769.9906, which is still allowed. Row a3 would end at 789.9906, so the
// footer is written, a page is added and the header is drawn again at the top margin, 72.0094.
TEST_F(FrameTableTest, BreakBetweenRowsRepeatsTheHeaderAtTheTopWithoutGap) {
    auto frame = frames_.Open();
    frame->total_pages = 4;
    frame->base = 689.9906;
    TableLayout layout;
    layout.columns = {{.x = 0, .width = 100, .header = "A", .header_lower = {}},
                      {.x = 100, .width = 50, .header = "B", .header_lower = {}}};
    layout.right_edge = 160;  // rules at the x values and the edge, cells at their own widths
    layout.lead = 3;
    DrawTable(*frame, layout, {{"a1", "b1"}, {"a2", "b2"}, {"a3", "b3"}});

    const auto rule = [](double y) { return LineOp(kFrameMl, y, kFrameMl + 160, y); };
    // A header and a one-line row give the same eight operations. Neighbouring bands both draw the
    // rule between them, so it is expected twice.
    const auto band = [&](double top, const std::string& a, const std::string& b) {
        return std::vector<CanvasOp>{
            ValueOp(Kind::kLineWidth, 0.1),
            rule(top),
            LineOp(kFrameMl, top, kFrameMl, top + 20),
            LineOp(kFrameMl + 100, top, kFrameMl + 100, top + 20),
            LineOp(kFrameMl + 160, top, kFrameMl + 160, top + 20),
            CellOp(kFrameMl, top, 100, 20, a),
            CellOp(kFrameMl + 100, top, 50, 20, b),
            rule(top + 20),
        };
    };
    std::vector<CanvasOp> want;
    for (const auto& part : {band(709.9906, "A", "B"), band(729.9906, "a1", "b1"), band(749.9906, "a2", "b2")}) {
        want.insert(want.end(), part.begin(), part.end());
    }
    want.push_back(TextOp(291.8333, 805.9953, "1/4"));
    want.push_back(ValueOp(Kind::kAddPage));
    for (const auto& part : {band(72.0094, "A", "B"), band(92.0094, "a3", "b3")}) {
        want.insert(want.end(), part.begin(), part.end());
    }
    ExpectOps(frames_.ops(), want);
    EXPECT_EQ(frame->current_page, 2);
    EXPECT_NEAR(frame->base, 112.0094, 1e-9);
}

// A one-line header needs three lines: 709.9906 + 60 lands on the limit and stays, while the next
// double above moves the whole table to page 2. A two-line header needs four, so its threshold is
// 20 points higher up the page. After such a break the gap line is kept, which puts the header at
// 72.0094 + 20 = 92.0094.
TEST_F(FrameTableTest, StartTestKeepsHeaderAndFirstRowTogether) {
    struct Case {
        int header_lines;
        double base;
        int page;           // where the header lands
        double header_top;  // its top rule
    };
    const Case cases[] = {
        {1, 709.9906, 1, 729.9906},
        {1, JustAbove(709.9906), 2, 92.0094},
        {2, 689.9906, 1, 709.9906},
        {2, JustAbove(689.9906), 2, 92.0094},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.header_lines) + " lines from " + std::to_string(c.base));
        auto frame = frames_.Open();
        frame->base = c.base;
        DrawTable(*frame, OneColumn(c.header_lines), NumberedRows(1));
        EXPECT_EQ(frame->current_page, c.page);
        EXPECT_NEAR(FirstRuleY(frames_.ops(), 0), c.header_top, 1e-9);
        // The first row follows the header on its page.
        EXPECT_NEAR(frame->base, c.header_top + 20.0 * c.header_lines + 20, 1e-9);
    }
}

// With a one-line header, the start break puts the first row at 112.0094, and 32 rows end at
// 752.0094; one more would end at 772.0094, past the limit. A repeated header has no gap above it,
// so that page holds one row more. A second header line costs one row on both pages.
TEST_F(FrameTableTest, RowsPerPageAfterAStartBreakAndAfterARepeatedHeader) {
    struct Case {
        int header_lines;
        int start_page_rows;   // page begun by the start-test break
        int repeat_page_rows;  // page begun by a repeated header
    };
    for (const Case& c : {Case{1, 32, 33}, Case{2, 31, 32}}) {
        SCOPED_TRACE(c.header_lines);
        auto frame = frames_.Open();
        // 750 + 3 * 20 is already past the limit, so page 1 gets no row and its count stays 0.
        frame->base = 750;
        DrawTable(*frame, OneColumn(c.header_lines), NumberedRows(c.start_page_rows + c.repeat_page_rows + 1));
        std::vector<int> rows_per_page{0};
        std::vector<double> last_row_bottom{0};
        for (const CanvasOp& op : frames_.ops()) {
            if (op.kind == Kind::kAddPage) {
                rows_per_page.push_back(0);
                last_row_bottom.push_back(0);
            }
            if (op.kind == Kind::kCell && op.text.starts_with("r")) {
                ++rows_per_page.back();
                last_row_bottom.back() = op.y + op.h;
            }
        }
        EXPECT_EQ(rows_per_page, (std::vector<int>{0, c.start_page_rows, c.repeat_page_rows, 1}));
        EXPECT_NEAR(last_row_bottom[1], 752.0094, 1e-9);
        EXPECT_NEAR(last_row_bottom[2], 752.0094, 1e-9);
        EXPECT_NEAR(last_row_bottom[3], 72.0094 + 20.0 * c.header_lines + 20, 1e-9);
        EXPECT_EQ(frame->current_page, 4);
    }
}

// At 765 there is no room for a header, so the first call also shows that an empty table does not
// run the start test: the page and the base stay as they were.
TEST_F(FrameTableTest, EmptyRowsDrawNothingUnlessTheHeaderIsAskedFor) {
    auto frame = frames_.Open();
    frame->base = 765;
    DrawTable(*frame, OneColumn(1), {});
    EXPECT_TRUE(frames_.ops().empty());
    EXPECT_EQ(frame->current_page, 1);
    EXPECT_EQ(frame->base, 765);

    TableLayout layout = OneColumn(1);
    layout.header_without_rows = true;
    // There is no row to keep with the header, so the gap and the header are enough: 700 + 2 * 20
    // = 740, where the base ends.
    layout.lead = 2;
    frame->base = 700;
    DrawTable(*frame, layout, {});
    EXPECT_EQ(frame->current_page, 1);
    EXPECT_NEAR(FirstRuleY(frames_.ops(), 0), 720, 1e-9);
    EXPECT_NEAR(frame->base, 740, 1e-9);
}

TEST_F(FrameTableTest, WrappedRowsTakeTheirLinesAndAreNeverSplit) {
    for (const PlainCells plain : {PlainCells::kWholeRow, PlainCells::kFirstLine}) {
        auto frame = frames_.Open();
        frame->base = 660;
        TableLayout layout;
        // The test font's ASCII is 7 pt wide at 14 pt: "aaa bbb ccc" wraps into three lines at 30.
        // The wrapping cells are 30 wide between rules 40 apart.
        layout.columns = {{.x = 0, .width = 30, .header = "S", .header_lower = {}, .wrap = true},
                          {.x = 40, .width = 60, .header = "T", .header_lower = {}}};
        layout.right_edge = 100;
        layout.plain_cells = plain;  // no start test
        // The header takes eight operations: line width, top rule, three verticals, two cells and
        // bottom rule. The comparison starts after them.
        const std::size_t header_ops = 8;
        DrawTable(*frame, layout, {{"", "u"}, {"aaa bbb ccc", "t"}});
        // The wrapped cell makes the row three lines high. The plain cell beside it is either as
        // high as the row, 60, or as high as its first line, 20.
        const double plain_h = plain == PlainCells::kWholeRow ? 60 : 20;
        const auto rule = [](double y) { return LineOp(kFrameMl, y, kFrameMl + 100, y); };
        const auto verticals = [](double top, double bottom) {
            return std::vector<CanvasOp>{LineOp(kFrameMl, top, kFrameMl, bottom),
                                         LineOp(kFrameMl + 40, top, kFrameMl + 40, bottom),
                                         LineOp(kFrameMl + 100, top, kFrameMl + 100, bottom)};
        };
        std::vector<CanvasOp> want{ValueOp(Kind::kLineWidth, 0.1), rule(700)};
        auto v = verticals(700, 720);
        want.insert(want.end(), v.begin(), v.end());
        want.push_back(CellOp(kFrameMl + 40, 700, 60, 20, "u"));  // an empty wrapping text gives no line
        want.push_back(rule(720));
        // The second row passes the row test (740) and is drawn whole past the limit.
        want.push_back(ValueOp(Kind::kLineWidth, 0.1));
        want.push_back(rule(720));
        v = verticals(720, 780);
        want.insert(want.end(), v.begin(), v.end());
        want.push_back(CellOp(kFrameMl, 720, 30, 20, "aaa"));
        want.push_back(CellOp(kFrameMl, 740, 30, 20, "bbb"));
        want.push_back(CellOp(kFrameMl, 760, 30, 20, "ccc"));
        want.push_back(CellOp(kFrameMl + 40, 720, 60, plain_h, "t"));
        want.push_back(rule(780));
        ExpectOps(frames_.OpsFrom(header_ops), want);
        EXPECT_EQ(frame->current_page, 1);
        EXPECT_NEAR(frame->base, 780, 1e-9);
    }
}

// The first row ends on 769.9906, so the second starts a new page. It is split while the header's
// size 14 is in force, where "aaaa" is 28 wide and "aaaaa" is 35 against a width of 32, and so
// takes two lines, although 12 is set before its cells are drawn. The third row is split at 12 and
// takes one line.
TEST_F(FrameTableTest, RowAfterARepeatedHeaderWrapsInTheHeadersSize) {
    auto frame = frames_.Open();
    frame->base = 709.9906;
    TableLayout layout;
    layout.columns = {{.x = 0, .width = 32, .header = "S", .header_lower = {}, .wrap = true}};
    layout.right_edge = 32;
    layout.header_size = 14;
    layout.row_size = 12;
    // "aaaaa" is 30 pt wide at 12 pt (one line in 32) and 35 pt at 14 pt (two lines).
    DrawTable(*frame, layout, {{"aaaaa"}, {"aaaaa"}, {"aaaaa"}});
    std::vector<std::string> sequence;
    std::vector<double> row_heights;
    // Sizes, footer, page break and row texts go into one list, so that their order relative to
    // each other is checked as well.
    for (const CanvasOp& op : frames_.ops()) {
        if (op.kind == Kind::kFontSize) sequence.push_back(std::to_string(static_cast<int>(op.value)));
        if (op.kind == Kind::kText) sequence.push_back(op.text);
        if (op.kind == Kind::kAddPage) sequence.push_back("page");
        if (op.kind == Kind::kCell && op.text.starts_with("a")) sequence.push_back(op.text);
    }
    EXPECT_EQ(sequence, (std::vector<std::string>{"14", "12", "12", "aaaaa", "1/1", "page", "14", "12", "aaaa", "a",
                                                  "12", "aaaaa"}));
    EXPECT_EQ(frame->current_page, 2);
    // Top margin, repeated header, two-line row, one-line row.
    EXPECT_NEAR(frame->base, 72.0094 + 20 + 40 + 20, 1e-9);
}

}  // namespace
}  // namespace vesk::pdf
