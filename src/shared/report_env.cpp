/*
 * Lends a report pointers to the service's log, tables and console, not copies, so `s` must
 * outlive every use of the environment.
 */
#include "shared/report_env.hpp"

#include "shared/services.hpp"

namespace vesk::shared {

pdf::ReportEnv ServiceReportEnv(Services& s) {
    pdf::ReportEnv env;
    if (!s.exe_folder.empty()) env.context.font_file = s.exe_folder / "simsun.ttf";
    env.context.download_folder = s.downloads.Path();
    env.context.clock = &s.clock;
    env.context.log = &s.log;
    env.tables = &s.lookup;
    env.console = &s.console;
    return env;
}

}  // namespace vesk::shared
