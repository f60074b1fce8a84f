/*
 * Draws a ruled table on a Frame, row by row, with the frame's base as the position carried
 * between steps. DrawTable tests for room, draws the header one span below base and hands each row
 * to DrawRow; DrawHeader and DrawRow both leave base on their bottom rule, which is the next row's
 * top unless a break comes between. The font size also carries over on the canvas, so the order of
 * size changes and wrapping affects the line splits.
 */
#include "pdf/frame_table.hpp"

#include <algorithm>

namespace vesk::pdf {

namespace {

// A break taken on a look-ahead y: tables always continue at margin_top.
bool BreakAhead(Frame& frame, double y) {
    if (!frame.Break(y)) return false;
    // Break may carry the excess of the tested y over into base; here that y is only a probe, so
    // the carried amount is dropped.
    frame.base = frame.geo().margin_top;
    return true;
}

void VerticalRules(Frame& frame, const TableLayout& layout, double top, double bottom) {
    Canvas& canvas = frame.canvas();
    const double left = frame.geo().margin_left;
    for (const TableColumn& column : layout.columns) canvas.Line(left + column.x, top, left + column.x, bottom);
    canvas.Line(left + layout.right_edge, top, left + layout.right_edge, bottom);
}

void HorizontalRule(Frame& frame, const TableLayout& layout, double y) {
    const double left = frame.geo().margin_left;
    frame.canvas().Line(left, y, left + layout.right_edge, y);
}

// The header band with its top at y0; base ends at its bottom rule.
void DrawHeader(Frame& frame, const TableLayout& layout, double y0) {
    Canvas& canvas = frame.canvas();
    const Geometry& g = frame.geo();
    if (layout.header_size) canvas.SetFontSize(*layout.header_size);
    const double height = layout.header_lines * g.line_step;
    canvas.SetLineWidth(kRuleWidth);
    HorizontalRule(frame, layout, y0);
    VerticalRules(frame, layout, y0, y0 + height);
    for (const TableColumn& column : layout.columns) {
        canvas.Cell(g.margin_left + column.x, y0, column.width, g.line_step, column.header, kAlignCenterMiddle);
        if (layout.header_lines > 1 && !column.header_lower.empty()) {
            canvas.Cell(g.margin_left + column.x, y0 + g.line_step, column.width, g.line_step, column.header_lower,
                        kAlignCenterMiddle);
        }
    }
    frame.base = y0 + height;
    HorizontalRule(frame, layout, frame.base);
}

const std::string& CellText(const TableRow& row, std::size_t i) {
    static const std::string kEmpty;
    // A row shorter than the columns gives empty texts for the rest; the static string keeps the
    // returned reference valid.
    return i < row.size() ? row[i] : kEmpty;
}

void DrawRow(Frame& frame, const TableLayout& layout, const TableRow& row) {
    Canvas& canvas = frame.canvas();
    const Geometry& g = frame.geo();
    // Wrapping is measured in the size in force: after a repeated header that is the header's.
    std::vector<std::vector<std::string>> lines(layout.columns.size());
    // Starting at 1 keeps a row one span high when nothing wraps or a wrapped text is empty.
    std::size_t height_lines = 1;
    for (std::size_t i = 0; i < layout.columns.size(); ++i) {
        if (!layout.columns[i].wrap) continue;
        lines[i] = frame.Split(CellText(row, i), layout.columns[i].width);
        height_lines = std::max(height_lines, lines[i].size());
    }
    if (layout.row_size) canvas.SetFontSize(*layout.row_size);
    const double top = frame.base;
    const double height = static_cast<double>(height_lines) * g.line_step;
    // With a 20-point span, a row of three lines is 60 high: a plain cell is centred in all 60
    // with kWholeRow, in the top 20 with kFirstLine.
    const double plain_height = layout.plain_cells == PlainCells::kWholeRow ? height : g.line_step;
    canvas.SetLineWidth(kRuleWidth);
    HorizontalRule(frame, layout, top);
    VerticalRules(frame, layout, top, top + height);
    for (std::size_t i = 0; i < layout.columns.size(); ++i) {
        const TableColumn& column = layout.columns[i];
        const double x = g.margin_left + column.x;
        if (column.wrap) {
            for (std::size_t k = 0; k < lines[i].size(); ++k) {
                canvas.Cell(x, top + static_cast<double>(k) * g.line_step, column.width, g.line_step, lines[i][k],
                            kAlignCenterMiddle);
            }
        } else {
            canvas.Cell(x, top, column.width, plain_height, CellText(row, i), kAlignCenterMiddle);
        }
    }
    frame.base = top + height;
    HorizontalRule(frame, layout, frame.base);
}

}  // namespace

void DrawTable(Frame& frame, const TableLayout& layout, const std::vector<TableRow>& rows) {
    if (rows.empty() && !layout.header_without_rows) return;
    const Geometry& g = frame.geo();
    // With lead 3 in portrait, base 720 tests 780, past 769.9906, and the table starts on a new
    // page; base 700 tests 760 and stays.
    if (layout.lead) BreakAhead(frame, frame.base + *layout.lead * g.line_step);
    DrawHeader(frame, layout, frame.base + g.line_step);
    if (layout.row_size) frame.canvas().SetFontSize(*layout.row_size);
    for (const TableRow& row : rows) {
        // A repeated header has its top right at margin_top, without the one-span gap the first
        // one gets.
        if (BreakAhead(frame, frame.base + g.line_step)) DrawHeader(frame, layout, g.margin_top);
        DrawRow(frame, layout, row);
    }
}

}  // namespace vesk::pdf
