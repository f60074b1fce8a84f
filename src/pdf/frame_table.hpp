#pragma once
// Ruled tables on the report page frame: fixed columns under a header band of one or two label
// lines, continued over as many pages as the rows need with the header drawn again at the top
// of every continuation page. The same calls serve the exporter and its dry run, so a table
// takes the same room in both.
#include <optional>
#include <string>
#include <vector>

#include "pdf/frame.hpp"

namespace vesk::pdf {

/// One column of a table. x and width are in points, x measured from margin_left.
struct TableColumn {
    double x = 0;      ///< the column's left rule and the left edge of its cells
    double width = 0;  ///< width of every cell of the column, header and rows
    std::string header;
    /// Lower header text of a two-line header band; empty leaves that line of the band blank.
    std::string header_lower;
    /// Wrapped-row tables: the column's texts are split into lines that fit its width.
    bool wrap = false;
};

/// How the cells of the columns that do not wrap are placed in a row of several lines.
enum class PlainCells {
    kFirstLine,  ///< one span high in the row's first line
    kWholeRow,   ///< as high as the row, the text centred in it
};

/// A ruled table: columns, header band and the tests that keep it on its pages.
struct TableLayout {
    std::vector<TableColumn> columns;  ///< left to right
    /// Offset of the table's right rule from margin_left; every horizontal rule ends there (it
    /// may lie past the right margin).
    double right_edge = 0;
    int header_lines = 1;  ///< 1 or 2: the header band is header_lines spans high
    /// Spans that must fit below base for the table to start on the current page (the gap
    /// above the header, the header and one row make header_lines + 2). nullopt: no test.
    std::optional<int> lead;
    /// Draw the header band even when there is no row (a row list alone draws nothing).
    bool header_without_rows = false;
    /// Wrapped-row tables only: where the cells of the other columns stand.
    PlainCells plain_cells = PlainCells::kFirstLine;
    /// Font sizes of the header and of the rows, in points. nullopt keeps the size in force.
    /// A size for the rows is set right after the first header; after a break the repeated
    /// header's size stays in force while the row that follows it is wrapped.
    std::optional<double> header_size;
    std::optional<double> row_size;
};

/// One row: a text per column.
using TableRow = std::vector<std::string>;

/// frame_table: draws the table from the frame's base downwards. Empty rows draw nothing (no
/// test, no header) unless the layout asks for the header alone. Otherwise: the start test on
/// base + lead spans (a break when it passes max_baseline strictly); a gap of one span; the
/// header band with its rules; then each row after its own test on base + span, a break being
/// followed by the header again at margin_top. Rows are one span high, or as many spans as the
/// most lines of their wrapping cells. Every text is centred both ways in its cell, never
/// wrapped (outside the wrapping columns), cut or shrunk. base ends at the last horizontal rule.
void DrawTable(Frame& frame, const TableLayout& layout, const std::vector<TableRow>& rows);

}  // namespace vesk::pdf
