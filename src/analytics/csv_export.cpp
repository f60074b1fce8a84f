#include "analytics/csv_export.hpp"

namespace vesk::analytics {

std::string CsvTable::Document() const { return base::csv::Begin(header) + records_; }

std::optional<std::string> RunCreateFirstCsv(const base::DownloadFolder& downloads, base::Console& console,
                                             base::Log& log, base::SysTime start, std::string_view label,
                                             const CsvFill& fill) {
    std::string error;
    auto file = downloads.CreateExportFile(".csv", start, &error);
    if (!file) {
        console.Println(error);
        return std::nullopt;
    }
    CsvTable table;
    fill(table);
    if (!base::csv::WriteAndClose(*file, table.Document(), error)) {
        log.Error(std::string(label) + " write err:", error);
        return std::string();
    }
    return file->name;
}

}  // namespace vesk::analytics
