#pragma once
// The CSV form of every export: comma separator, LF line ends, a UTF-8 byte order mark first,
// and quotes only where a reader would otherwise misread the field.
#include <span>
#include <string>
#include <string_view>

namespace vesk::core::csv {

/// The UTF-8 byte order mark that starts every export file (spreadsheet programs need it).
inline constexpr std::string_view kBom = "\xEF\xBB\xBF";

/// True when the field is written in double quotes: it holds a comma, a double quote, CR or LF,
/// begins with a Unicode white-space character, or is exactly "\.". An empty field never is.
bool NeedsQuotes(std::string_view field);

/// Appends the field, quoted with inner quotes doubled when NeedsQuotes says so.
void AppendField(std::string& out, std::string_view field);

/// Appends one record: the fields joined by "," and a single LF.
void AppendRecord(std::string& out, std::span<const std::string> fields);

/// The document of an export: byte order mark and header; records are appended after it.
std::string Begin(std::span<const std::string> header);

}  // namespace vesk::core::csv
