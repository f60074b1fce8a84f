/*
 * Builds CSV text in memory and writes it out as an export file. Begin starts the document and
 * AppendRecord adds lines through AppendField, which quotes a field where NeedsQuotes asks for it.
 * WriteExport then creates the file, writes the finished document in one go and commits it, or
 * discards it when the write fails.
 */
#include "core/csv.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "model/utf8.hpp"

namespace vesk::core::csv {
namespace {

/// The first code point of a non-empty UTF-8 text; U+FFFD when it is not valid UTF-8.
char32_t FirstCodePoint(std::string_view s) {
    const std::size_t len = model::Utf8Length(s);
    return model::DecodeUtf8(s.substr(0, len == 0 ? 1 : len)).front();
}

/// Unicode's White_Space property.
bool IsSpace(char32_t r) {
    switch (r) {
        case U'\t':
        case U'\n':
        case U'\v':
        case U'\f':
        case U'\r':
        case U' ':
        case 0x85:
        case 0xA0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
            return true;
        default:
            return r >= 0x2000 && r <= 0x200A;
    }
}

}  // namespace

bool NeedsQuotes(std::string_view field) {
    if (field.empty()) return false;
    // PostgreSQL's COPY reads a lone \. as its end-of-data mark, so it is quoted.
    if (field == "\\.") return true;
    if (field.find_first_of(",\"\r\n") != std::string_view::npos) return true;
    return IsSpace(FirstCodePoint(field));
}

void AppendField(std::string& out, std::string_view field) {
    if (!NeedsQuotes(field)) {
        out.append(field);
        return;
    }
    out.push_back('"');
    for (char c : field) {
        // Doubles an inner quote: a"b becomes "a""b".
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

void AppendRecord(std::string& out, std::span<const std::string> fields) {
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out.push_back(',');
        AppendField(out, fields[i]);
    }
    out.push_back('\n');
}

std::string Begin(std::span<const std::string> header) {
    std::string out(kBom);
    AppendRecord(out, header);
    return out;
}

bool WriteAndClose(DownloadFolder::ExportFile& file, std::string_view document, std::string& error) {
    // Cleared so that an old errno is not reported for this write; if a short write sets none, EIO
    // stands in.
    errno = 0;
    if (std::fwrite(document.data(), 1, document.size(), file.file.get()) != document.size()) {
        error = "write " + file.final_path.string() + ": " + std::strerror(errno != 0 ? errno : EIO);
        DiscardExportFile(file);
        return false;
    }
    return CommitExportFile(file, &error);
}

std::optional<std::string> WriteExport(const DownloadFolder& folder, SysTime start, std::string_view document,
                                       std::string& error) {
    auto file = folder.CreateExportFile(".csv", start, &error);
    if (!file || !WriteAndClose(*file, document, error)) return std::nullopt;
    // The name is returned only once the commit has succeeded; otherwise the caller gets nullopt.
    return file->name;
}

}  // namespace vesk::core::csv
