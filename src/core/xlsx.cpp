/*
 * Turns a table of texts into a one-sheet workbook and publishes it as a download. ExportXlsx
 * reserves a temporary file, has WriteXlsx fill it and then commits or discards it. WriteXlsx
 * sends the header and rows through WriteRow, which passes every text through XlsxCellText to make
 * it valid and short enough for a cell. The first write error stops the rows, but the workbook is
 * still closed because closing also frees it.
 */
#include "core/xlsx.hpp"

#include <xlsxwriter.h>

#include <algorithm>
#include <system_error>

#include "core/services.hpp"
#include "model/utf8.hpp"

namespace vesk::core {

namespace {

std::string ErrorText(lxw_error err) { return lxw_strerror(err); }

bool IsXmlChar(char32_t cp) {
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
           (cp >= 0x10000 && cp <= 0x10FFFF);
}

bool IsHexDigit(char32_t c) { return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F'); }

/// True when an escape `_xHHHH_` begins at `i`, which a spreadsheet program would decode.
bool EscapeAt(std::u32string_view chars, std::size_t i) {
    // The length test comes first and guards the indexed reads. The subtraction is unsigned, so i
    // must not exceed the size.
    return chars.size() - i >= 7 && chars[i] == U'_' && chars[i + 1] == U'x' && IsHexDigit(chars[i + 2]) &&
           IsHexDigit(chars[i + 3]) && IsHexDigit(chars[i + 4]) && IsHexDigit(chars[i + 5]) && chars[i + 6] == U'_';
}

/// The underscore that begins an escape is itself written escaped, so the text reads as stored
/// (the workbook writer escapes control characters only and leaves such texts as they are).
constexpr std::string_view kEscapedUnderscore = "_x005F_";

}  // namespace

std::string XlsxCellText(std::string_view text, bool* cut) {
    // Fast path: these characters take one byte and one UTF-16 unit each, so the byte count is the
    // cell length, and without "_x" no escape can begin.
    const bool plain = text.size() <= kXlsxMaxChars && text.find("_x") == std::string_view::npos &&
                       std::all_of(text.begin(), text.end(), [](char c) {
                           const auto b = static_cast<unsigned char>(c);
                           return (b >= 0x20 && b < 0x80) || b == '\t' || b == '\n' || b == '\r';
                       });
    if (plain) return std::string(text);
    const std::u32string chars = model::DecodeUtf8(text);
    std::string out;
    out.reserve(text.size());
    std::size_t units = 0;  // UTF-16 units of the text as stored, escapes included
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const char32_t cp = IsXmlChar(chars[i]) ? chars[i] : model::kReplacementChar;
        const bool escape = EscapeAt(chars, i);
        // An escape costs seven units for its underscore alone; its other characters follow in
        // later passes. "_x0041_" is thus stored as "_x005F_x0041_", 13 units. A character above
        // U+FFFF is a surrogate pair and costs two.
        const std::size_t need = escape ? kEscapedUnderscore.size() : cp > 0xFFFF ? 2 : 1;
        // The check precedes the append, so a cut never splits a surrogate pair or an inserted
        // escape. The flag is only ever set to true, so the caller must initialise it.
        if (units + need > kXlsxMaxChars) {
            if (cut) *cut = true;
            break;
        }
        units += need;
        if (escape) {
            out += kEscapedUnderscore;
        } else {
            model::AppendUtf8(out, cp);
        }
    }
    return out;
}

namespace {

lxw_error WriteRow(lxw_worksheet* sheet, lxw_row_t row, const std::vector<std::string>& cells, lxw_format* style,
                   std::size_t& cut_cells) {
    lxw_col_t col = 0;
    for (const auto& text : cells) {
        bool cut = false;
        const std::string cell = XlsxCellText(text, &cut);
        if (cut) ++cut_cells;
        // The C string loses nothing at an embedded NUL, because XlsxCellText has already replaced
        // it.
        if (const lxw_error err = worksheet_write_string(sheet, row, col, cell.c_str(), style); err != LXW_NO_ERROR) {
            return err;
        }
        ++col;
    }
    return LXW_NO_ERROR;
}

}  // namespace

std::string WriteXlsx(const std::filesystem::path& path, const XlsxTable& table, std::size_t* cut_cells) {
    const std::string file = path.string();
    lxw_workbook* book = workbook_new(file.c_str());
    if (!book) return "cannot create the workbook " + file;
    lxw_worksheet* sheet = workbook_add_worksheet(book, "sheet1");
    lxw_format* style = workbook_add_format(book);
    if (!sheet || !style) {
        // Closing here releases the workbook on this early exit, which leaves cut_cells untouched.
        workbook_close(book);
        return "cannot set up the workbook";
    }
    format_set_font_name(style, "宋体");
    format_set_font_size(style, 11);
    switch (table.align) {
        case XlsxAlign::kNone:
            break;
        case XlsxAlign::kCentreCentre:
            // The library keeps horizontal and vertical alignment separately, so the second call
            // adds to the first.
            format_set_align(style, LXW_ALIGN_CENTER);
            format_set_align(style, LXW_ALIGN_VERTICAL_CENTER);
            break;
        case XlsxAlign::kRightCentre:
            format_set_align(style, LXW_ALIGN_RIGHT);
            format_set_align(style, LXW_ALIGN_VERTICAL_CENTER);
            break;
    }

    std::size_t cut = 0;
    // The header takes row 0 and data starts at row 1. A header error is caught by the check at
    // the top of the loop, before any data is written.
    lxw_error err = WriteRow(sheet, 0, table.header, style, cut);
    lxw_row_t row = 1;
    for (const auto& cells : table.rows) {
        if (err != LXW_NO_ERROR) break;
        err = WriteRow(sheet, row++, cells, style, cut);
    }
    if (cut_cells) *cut_cells = cut;
    // Closing saves the file; it also frees the workbook after a failed write.
    const lxw_error saved = workbook_close(book);
    // A write error is reported ahead of a save error, since it happened first.
    if (err != LXW_NO_ERROR) return ErrorText(err);
    if (saved != LXW_NO_ERROR) return ErrorText(saved);
    return {};
}

std::string ExportXlsx(Services& s, SysTime start, std::string_view label, const XlsxTable& table,
                       std::string_view error_text) {
    std::string error;
    auto file = s.downloads.CreateExportFile(".xlsx", start, &error);
    if (!file) {
        s.log.Error(error_text, error);
        return {};
    }
    // The name is reserved; the writer replaces the empty temporary by its path when it saves.
    file->file.reset();
    std::size_t cut = 0;
    error = WriteXlsx(file->path, table, &cut);
    // Cut cells are logged before the error check, so they are reported even when the save fails.
    if (cut > 0) s.log.Info("%s cells cut to %v characters: %v", label, kXlsxMaxChars, cut);
    if (!error.empty()) {
        s.log.Error(error_text, error);
        DiscardExportFile(*file);
        return {};
    }
    if (!CommitExportFile(*file, &error)) {
        s.log.Error(error_text, error);
        return {};
    }
    // The name is returned only after the commit; an empty text tells the caller that the export
    // failed.
    return file->name;
}

}  // namespace vesk::core
