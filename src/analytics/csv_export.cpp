/*
 * Runs one CSV export as create, fill, write: the file is claimed first, the callback then builds
 * the table in memory, and the joined text goes out in a single write.
 */
#include "analytics/csv_export.hpp"

namespace vesk::analytics {

std::string CsvTable::Document() const { return base::csv::Begin(header) + records_; }

std::optional<std::string> RunCreateFirstCsv(const base::DownloadFolder& downloads, base::Console& console,
                                             base::Log& log, base::SysTime start, std::string_view label,
                                             const CsvFill& fill) {
    base::DownloadFolder::ExportFile file;
    try {
        file = downloads.CreateExportFile(".csv", start);
    } catch (const base::ExportError& e) {
        console.Println(e.what());
        return std::nullopt;
    }
    CsvTable table;
    // Stands outside both try blocks, so whatever `fill` throws goes to the caller with the file
    // already created.
    fill(table);
    try {
        base::csv::WriteAndClose(file, table.Document());
    } catch (const base::ExportError& e) {
        log.Error(std::string(label) + " write err:", e);
        return std::string();
    }
    return file.name;
}

}  // namespace vesk::analytics
