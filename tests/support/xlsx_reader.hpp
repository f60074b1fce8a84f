#pragma once
// Reads back what a test needs of a workbook: sheet names, the first sheet's cells with their
// shared strings, and the cell styles (font and alignment).
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::test {

struct XlsxCell {
    std::string ref;    ///< "A1"
    std::string type;   ///< the cell's t attribute ("s" for a shared string)
    int style = 0;      ///< index into XlsxBook::styles
    std::string text;   ///< the shared string, or the raw value for other types
    std::string shown;  ///< the text as spreadsheet programs show it (XlsxShownText)
};

struct XlsxStyle {
    std::string font_name;
    std::string font_size;
    std::string horizontal;  ///< empty when not set
    std::string vertical;    ///< empty when not set
    bool apply_alignment = false;
    int num_fmt = 0;
    int fill = 0;
    int border = 0;
};

struct XlsxBook {
    std::vector<std::string> sheets;          ///< sheet names in order
    std::vector<std::vector<XlsxCell>> rows;  ///< the first sheet's rows
    std::vector<std::string> shared;          ///< the shared-string table
    std::vector<XlsxStyle> styles;            ///< cellXfs, in order
    std::string sheet_xml;                    ///< the first sheet's XML as stored
};

/// A stored text as spreadsheet programs read it: each `_xHHHH_` (hex digits in either case) is
/// the character with that code, escapes found left to right, each after the one before.
std::string XlsxShownText(std::string_view stored);

/// Unzips the parts with the unzip program and parses them; throws std::runtime_error when the
/// file is not a workbook.
XlsxBook ReadXlsx(const std::filesystem::path& file);

}  // namespace vesk::test
