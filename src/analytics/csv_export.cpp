#include "analytics/csv_export.hpp"

namespace vesk::analytics {

std::string CsvTable::Document() const { return core::csv::Begin(header) + records_; }

std::optional<std::string> RunCreateFirstCsv(core::Services& s, core::SysTime start, std::string_view label,
                                             const CsvFill& fill) {
    std::string error;
    auto file = s.downloads.CreateExportFile(".csv", start, &error);
    if (!file) {
        s.console.Println(error);
        return std::nullopt;
    }
    CsvTable table;
    fill(table);
    if (!core::csv::WriteAndClose(*file, table.Document(), error)) {
        s.log.Error(std::string(label) + " write err:", error);
        return std::string();
    }
    return file->name;
}

}  // namespace vesk::analytics
