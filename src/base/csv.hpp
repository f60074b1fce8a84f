#pragma once
// The CSV form of every export: comma separator, LF line ends, a UTF-8 byte order mark first,
// and quotes only where a reader would otherwise misread the field. Every export writes its
// fields through AppendField.
#include <concepts>
#include <memory>
#include <source_location>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "base/clock.hpp"
#include "base/download_folder.hpp"
#include "base/log.hpp"

namespace vesk::base::csv {

/// The UTF-8 byte order mark that starts every export file (spreadsheet programs need it).
inline constexpr std::string_view kBom = "\xEF\xBB\xBF";

/// True when the field is written in double quotes: it holds a comma, a double quote, CR or LF,
/// begins with a Unicode white-space character, or is exactly "\.". An empty field never is.
bool NeedsQuotes(std::string_view field);

/// Appends the field, quoted with inner quotes doubled when NeedsQuotes says so. Bytes that begin
/// no UTF-8 sequence are written as U+FFFD, so that the file is the UTF-8 its byte order mark
/// announces whatever the database holds.
void AppendField(std::string& out, std::string_view field);

/// Appends one record: the fields joined by "," and a single LF.
void AppendRecord(std::string& out, std::span<const std::string> fields);

/// The document of an export: byte order mark and header; records are appended after it.
std::string Begin(std::span<const std::string> header);

/// Writes a whole document into an export file created before (the create-first form) and closes
/// it. Throws ExportError when it could not be completely written or closed; the partial file is
/// then removed.
void WriteAndClose(DownloadFolder::ExportFile& file, std::string_view document);

/// The query-first form: creates the export file named by the handler's start time, writes the
/// document and closes it. The file's name; throws ExportError when the file cannot be created or
/// completely written.
std::string WriteExport(const DownloadFolder& folder, SysTime start, std::string_view document);

/// The answer of a route that wrote the export file `name`: `Resp` with the name in `fileId`.
template <class Resp>
Resp FileAnswer(std::string name) {
    Resp resp;
    resp.fileId = std::move(name);
    return resp;
}

/// The answer of a route whose export `write` makes the file and gives its name. When `write`
/// throws ExportError, `fileId` stays empty and the reason is logged, marked with the place that
/// asked for the answer.
template <class Resp, std::invocable Write>
Resp FileAnswer(Log& log, Write&& write, std::source_location where = std::source_location::current()) {
    try {
        return FileAnswer<Resp>(std::forward<Write>(write)());
    } catch (const ExportError& e) {
        log.Error(LogMsg(e.what(), where));
        return Resp();
    }
}

/// An export file written record by record while the rows are read, so that the memory of an
/// export does not grow with its rows. A writer that is not finished removes its partial file.
class ExportWriter {
  public:
    /// Creates the export file named by the handler's start time and writes the byte order mark
    /// and the header. Throws ExportError when the file cannot be created.
    static ExportWriter Create(const DownloadFolder& folder, SysTime start, std::span<const std::string> header);
    ExportWriter(ExportWriter&&) noexcept;
    ExportWriter& operator=(ExportWriter&&) noexcept;
    ~ExportWriter();

    /// Appends one record. A failed write is remembered and reported by Finish.
    void Record(std::span<const std::string> fields);
    /// Writes what is buffered and closes the file. Its name; throws ExportError when it could not
    /// be completely written or closed (the partial file is removed).
    std::string Finish();

  private:
    struct State;
    explicit ExportWriter(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace vesk::base::csv
