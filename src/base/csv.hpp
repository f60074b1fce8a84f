#pragma once
// The CSV form of every export: comma separator, LF line ends, a UTF-8 byte order mark first,
// and quotes only where a reader would otherwise misread the field. Every export writes its
// fields through AppendField.
#include <memory>
#include <optional>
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
/// it. False, with the reason in `error`, when it could not be completely written or closed; the
/// partial file is then removed.
bool WriteAndClose(DownloadFolder::ExportFile& file, std::string_view document, std::string& error);

/// The query-first form: creates the export file named by the handler's start time, writes the
/// document and closes it. The file's name, or nullopt with the reason in `error` when the file
/// cannot be created or completely written.
std::optional<std::string> WriteExport(const DownloadFolder& folder, SysTime start, std::string_view document,
                                       std::string& error);

/// The answer of a route that wrote the export file `name`: `Resp` with the name in `fileId`.
template <class Resp>
Resp FileAnswer(std::string name) {
    Resp resp;
    resp.fileId = std::move(name);
    return resp;
}

/// The answer of a route whose export wrote the file `name`, or none (nullopt): then `fileId`
/// stays empty and the reason `error` is logged, marked with the place that asked for the answer.
template <class Resp>
Resp FileAnswer(std::optional<std::string> name, Log& log, std::string_view error,
                std::source_location where = std::source_location::current()) {
    if (name) return FileAnswer<Resp>(std::move(*name));
    log.Error(LogMsg(error, where));
    return Resp();
}

/// An export file written record by record while the rows are read, so that the memory of an
/// export does not grow with its rows. A writer that is not finished removes its partial file.
class ExportWriter {
  public:
    /// Creates the export file named by the handler's start time and writes the byte order mark
    /// and the header. nullopt, with the reason in `error`, when the file cannot be created.
    static std::optional<ExportWriter> Create(const DownloadFolder& folder, SysTime start,
                                              std::span<const std::string> header, std::string& error);
    ExportWriter(ExportWriter&&) noexcept;
    ExportWriter& operator=(ExportWriter&&) noexcept;
    ~ExportWriter();

    /// Appends one record. A failed write is remembered and reported by Finish.
    void Record(std::span<const std::string> fields);
    /// Writes what is buffered and closes the file. Its name, or nullopt with the reason in
    /// `error` when it could not be completely written or closed (the partial file is removed).
    std::optional<std::string> Finish(std::string& error);

  private:
    struct State;
    explicit ExportWriter(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace vesk::base::csv
