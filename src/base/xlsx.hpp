#pragma once
// The one workbook form of every spreadsheet export: a single sheet "sheet1", a header row, and
// every cell a shared-string text cell in one style (font "宋体" 11 and the exporter's alignment).
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.hpp"

namespace vesk::base {

class DownloadFolder;
class Log;

/// The alignment of the one cell style, the only thing in which the exporters' styles differ.
enum class XlsxAlign {
    kNone,          ///< the spreadsheet's defaults (general, bottom), not marked as applied
    kCentreCentre,  ///< centred both ways
    kRightCentre,   ///< right, vertically centred
};

/// A table to write: header texts and rows of texts, each row in the header's column order.
struct XlsxTable {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    XlsxAlign align = XlsxAlign::kNone;
};

/// Excel's limit on the length of a cell's text, in UTF-16 units.
inline constexpr std::size_t kXlsxMaxChars = 32767;

/// A cell's text as the workbook stores it: characters that XML 1.0 forbids (controls other than
/// tab, line feed and carriage return, U+FFFE, U+FFFF) and bytes that are not UTF-8 become U+FFFD,
/// so that every workbook stays readable. Spreadsheet programs decode `_xHHHH_` escapes left to
/// right, and the stored text reads back as it was: a carriage return is written `_x000D_`, and an
/// underscore that a program would read as the start of an escape (one followed by `x`, four hex
/// digits and an underscore or a carriage return) is written `_x005F_`. A longer text is cut,
/// never inside a character or an escape, so that it holds at most kXlsxMaxChars UTF-16 units,
/// each escaped underscore counted as the seven it is written with and each carriage return as
/// one: Excel refuses a longer cell, which would lose the whole workbook. `cut`, when given, is
/// set when the text was cut.
std::string XlsxCellText(std::string_view text, bool* cut = nullptr);

/// A workbook written row by row, so that an export of any length needs memory for its distinct
/// texts only: each row goes to a temporary file as sheet XML when it is added, and only the table
/// of distinct texts (the shared strings) stays in memory until Save writes the workbook's parts.
class XlsxWriter {
  public:
    explicit XlsxWriter(XlsxAlign align = XlsxAlign::kNone);
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    /// Adds the next row, each cell as XlsxCellText gives it. An empty text is a cell in the style
    /// without a value; a row without cells stays empty.
    void AddRow(const std::vector<std::string>& cells);
    /// Writes the workbook at `path`, replacing what is there. Returns the error text, or an empty
    /// text when the workbook was saved.
    std::string Save(const std::filesystem::path& path);
    /// The number of cells cut to kXlsxMaxChars so far.
    std::size_t CutCells() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

/// Writes the table as a workbook at `path`, replacing what is there, each cell as XlsxCellText
/// gives it. Returns the error text, or an empty text when the workbook was saved; `cut_cells`,
/// when given, receives the number of cells that were cut.
std::string WriteXlsx(const std::filesystem::path& path, const XlsxTable& table, std::size_t* cut_cells = nullptr);

/// Saves the workbook into a new export file of the download folder, named by the request's start
/// time, and gives the file's name for `fileId`. Cut cells are logged once, under the route's
/// `label`. A workbook that cannot be saved is logged as `error_text` followed by the error,
/// leaves no file behind and gives an empty name.
std::string ExportXlsx(const DownloadFolder& downloads, Log& log, SysTime start, std::string_view label,
                       XlsxWriter& book, std::string_view error_text = "xlsx save err:");
/// ExportXlsx of a table held whole.
std::string ExportXlsx(const DownloadFolder& downloads, Log& log, SysTime start, std::string_view label,
                       const XlsxTable& table, std::string_view error_text = "xlsx save err:");

}  // namespace vesk::base
