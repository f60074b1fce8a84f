#pragma once
// The one workbook form of every spreadsheet export: a single sheet "sheet1", a header row, and
// every cell a shared-string text cell in one style (font "宋体" 11 and the exporter's alignment).
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock.hpp"

namespace vesk::core {

struct Services;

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

/// A cell's text as the workbook stores it: characters that XML 1.0 forbids (controls other than
/// tab, line feed and carriage return, U+FFFE, U+FFFF) and bytes that are not UTF-8 become U+FFFD,
/// so that every workbook stays readable.
std::string XlsxCellText(std::string_view text);

/// Writes the table as a workbook at `path`, replacing what is there. Returns the error text, or
/// an empty text when the workbook was saved.
std::string WriteXlsx(const std::filesystem::path& path, const XlsxTable& table);

/// Writes the table into a new export file of the download folder, named by the request's start
/// time, and gives the file's name for `fileId`. A workbook that cannot be saved is logged as
/// `error_text` followed by the error, leaves no file behind and gives an empty name.
std::string ExportXlsx(Services& s, SysTime start, const XlsxTable& table,
                       std::string_view error_text = "xlsx save err:");

}  // namespace vesk::core
