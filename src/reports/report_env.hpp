#pragma once
// The surroundings of a report exported by the running service.
#include "reports/frame.hpp"

namespace vesk::core {
struct Services;
}

namespace vesk::reports {

/// The font beside the executable (the working directory's when unknown), the download folder,
/// and the service's clock, log, lookup tables and console.
ReportEnv ServiceReportEnv(core::Services& s);

}  // namespace vesk::reports
