#pragma once
// The surroundings of a report exported by the running service.
#include "pdf/report_env.hpp"

namespace vesk::shared {

struct Services;

/// The font beside the executable (the working directory's when unknown), the download folder,
/// and the service's clock, log, lookup tables and console.
pdf::ReportEnv ServiceReportEnv(Services& s);

}  // namespace vesk::shared
