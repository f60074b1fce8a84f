#pragma once
// The surroundings of a report's exporter.
#include <string>

#include "pdf/frame.hpp"

namespace vesk::base {
class Console;
}  // namespace vesk::base

namespace vesk::shared {
class LookupTables;
}  // namespace vesk::shared

namespace vesk::pdf {

/// What a report's exporter needs from its surroundings besides its data.
struct ReportEnv {
    ReportContext context;                         ///< font, download folder, clock (report time, file name), log
    const shared::LookupTables* tables = nullptr;  ///< English month names of the user's date form
    base::Console* console = nullptr;              ///< the exporter's standard output lines; none when null
};

/// A report route's answer to the name Frame::Write gave: fileId "<digits>.pdf"; the answer's
/// defaults when no file was written (an empty name).
template <class Resp>
Resp ReportAnswer(const std::string& name) {
    Resp resp;
    if (!name.empty()) resp.fileId = name + ".pdf";
    return resp;
}

}  // namespace vesk::pdf
