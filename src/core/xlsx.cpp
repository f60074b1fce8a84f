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

}  // namespace

std::string XlsxCellText(std::string_view text) {
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return (b >= 0x20 && b < 0x80) || b == '\t' || b == '\n' || b == '\r';
    });
    if (plain) return std::string(text);
    std::u32string cps = model::DecodeUtf8(text);
    for (char32_t& cp : cps) {
        if (!IsXmlChar(cp)) cp = model::kReplacementChar;
    }
    return model::EncodeUtf8(cps);
}

namespace {

lxw_error WriteRow(lxw_worksheet* sheet, lxw_row_t row, const std::vector<std::string>& cells, lxw_format* style) {
    lxw_col_t col = 0;
    for (const auto& text : cells) {
        const std::string cell = XlsxCellText(text);
        if (const lxw_error err = worksheet_write_string(sheet, row, col, cell.c_str(), style); err != LXW_NO_ERROR) {
            return err;
        }
        ++col;
    }
    return LXW_NO_ERROR;
}

}  // namespace

std::string WriteXlsx(const std::filesystem::path& path, const XlsxTable& table) {
    const std::string file = path.string();
    lxw_workbook* book = workbook_new(file.c_str());
    if (!book) return "cannot create the workbook " + file;
    lxw_worksheet* sheet = workbook_add_worksheet(book, "sheet1");
    lxw_format* style = workbook_add_format(book);
    if (!sheet || !style) {
        workbook_close(book);
        return "cannot set up the workbook";
    }
    format_set_font_name(style, "宋体");
    format_set_font_size(style, 11);
    switch (table.align) {
        case XlsxAlign::kNone:
            break;
        case XlsxAlign::kCentreCentre:
            format_set_align(style, LXW_ALIGN_CENTER);
            format_set_align(style, LXW_ALIGN_VERTICAL_CENTER);
            break;
        case XlsxAlign::kRightCentre:
            format_set_align(style, LXW_ALIGN_RIGHT);
            format_set_align(style, LXW_ALIGN_VERTICAL_CENTER);
            break;
    }

    lxw_error err = WriteRow(sheet, 0, table.header, style);
    lxw_row_t row = 1;
    for (const auto& cells : table.rows) {
        if (err != LXW_NO_ERROR) break;
        err = WriteRow(sheet, row++, cells, style);
    }
    // Closing saves the file; it also frees the workbook after a failed write.
    const lxw_error saved = workbook_close(book);
    if (err != LXW_NO_ERROR) return ErrorText(err);
    if (saved != LXW_NO_ERROR) return ErrorText(saved);
    return {};
}

std::string ExportXlsx(Services& s, SysTime start, const XlsxTable& table, std::string_view error_text) {
    std::string error;
    auto file = s.downloads.CreateExportFile(".xlsx", start, &error);
    if (!file) {
        s.log.Error(error_text, error);
        return {};
    }
    // The name is reserved; the writer replaces the empty temporary by its path when it saves.
    file->file.reset();
    error = WriteXlsx(file->path, table);
    if (!error.empty()) {
        s.log.Error(error_text, error);
        DiscardExportFile(*file);
        return {};
    }
    if (!CommitExportFile(*file, &error)) {
        s.log.Error(error_text, error);
        return {};
    }
    return file->name;
}

}  // namespace vesk::core
