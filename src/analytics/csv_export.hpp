#pragma once
// The CSV exports of the analytics that make their file before they read anything: a request
// that cannot have a file does no work, and one whose query fails still gets the header.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/console.hpp"
#include "base/csv.hpp"
#include "base/download_folder.hpp"
#include "base/log.hpp"
#include "http/router.hpp"
#include "model/analytics.hpp"

namespace vesk::analytics {

/// What an export writes after the byte order mark: its header row, then its records.
class CsvTable {
  public:
    std::vector<std::string> header;

    /// Appends one record.
    void Add(std::span<const std::string> fields) { base::csv::AppendRecord(records_, fields); }
    /// The whole file: byte order mark, header, records.
    std::string Document() const;

  private:
    std::string records_;
};

/// Fills the table of an export: sets the header and adds the records. Query failures are
/// logged by the filler, which leaves what it has (the header alone when nothing was read).
using CsvFill = std::function<void(CsvTable&)>;

/// Runs a create-first export. The file named by the request's arrival time is created before
/// `fill` runs; when it cannot be, the reason goes to standard output and nullopt comes back.
/// Otherwise the table is written and the file closed; its name comes back, or "" when it could
/// not be completely written (the reason is logged under `label` and the partial file removed).
std::optional<std::string> RunCreateFirstCsv(const base::DownloadFolder& downloads, base::Console& console,
                                             base::Log& log, base::SysTime start, std::string_view label,
                                             const CsvFill& fill);

/// RunCreateFirstCsv as a route's answer: the file's name in `fileId`, or, when the file could not
/// be created, no body and no end line.
template <class Resp = model::MhExportResp>
http::Reply<Resp> CreateFirstCsv(const base::DownloadFolder& downloads, base::Console& console, base::Log& log,
                                 const http::CallContext& ctx, std::string_view label, const CsvFill& fill) {
    auto name = RunCreateFirstCsv(downloads, console, log, ctx.start, label, fill);
    if (!name) return http::Reply<Resp>::NoBodyNoEndLine();
    return http::Reply<Resp>::Ok(base::csv::FileAnswer<Resp>(std::move(*name)));
}

}  // namespace vesk::analytics
