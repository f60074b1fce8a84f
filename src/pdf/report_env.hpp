#pragma once
// The surroundings of a report's exporter.
#include "pdf/frame.hpp"

namespace vesk::core {
class Console;
class LookupTables;
}  // namespace vesk::core

namespace vesk::pdf {

/// What a report's exporter needs from its surroundings besides its data.
struct ReportEnv {
    ReportContext context;                       ///< font, download folder, clock (report time, file name), log
    const core::LookupTables* tables = nullptr;  ///< English month names of the user's date form
    core::Console* console = nullptr;            ///< the exporter's standard output lines; none when null
};

}  // namespace vesk::pdf
