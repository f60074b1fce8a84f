#include "core/csv.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace vesk::core::csv {
namespace {

/// The first code point of a UTF-8 text; U+FFFD when it is not valid UTF-8.
char32_t FirstCodePoint(std::string_view s) {
    const auto b = [&](size_t i) { return static_cast<std::uint8_t>(s[i]); };
    const auto cont = [&](size_t i) { return i < s.size() && (b(i) & 0xC0) == 0x80; };
    const std::uint8_t c = b(0);
    if (c < 0x80) return c;
    if (c >= 0xC2 && c < 0xE0 && cont(1)) return (char32_t{c} & 0x1F) << 6 | (b(1) & 0x3F);
    if (c >= 0xE0 && c < 0xF0 && cont(1) && cont(2)) {
        const char32_t r = (char32_t{c} & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
        if (r >= 0x800 && (r < 0xD800 || r > 0xDFFF)) return r;
    }
    if (c >= 0xF0 && c < 0xF5 && cont(1) && cont(2) && cont(3)) {
        const char32_t r = (char32_t{c} & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
        if (r >= 0x10000 && r <= 0x10FFFF) return r;
    }
    return 0xFFFD;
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
    errno = 0;
    int failure = 0;
    if (std::fwrite(document.data(), 1, document.size(), file.file.get()) != document.size()) {
        failure = errno != 0 ? errno : EIO;
    }
    if (std::fclose(file.file.release()) != 0 && failure == 0) failure = errno != 0 ? errno : EIO;
    if (failure == 0) return true;
    error = "write " + file.path.string() + ": " + std::strerror(failure);
    std::error_code ignored;
    std::filesystem::remove(file.path, ignored);
    return false;
}

std::optional<std::string> WriteExport(const DownloadFolder& folder, SysTime start, std::string_view document,
                                       std::string& error) {
    auto file = folder.CreateExportFile(".csv", start, &error);
    if (!file || !WriteAndClose(*file, document, error)) return std::nullopt;
    return file->name;
}

}  // namespace vesk::core::csv
