/*
 * Runs start-up and then serving, and returns the exit code of the phase that ended the process.
 */
#include "app/app.hpp"

namespace vesk::app {

int Run(const std::vector<std::string>& args) {
    StartupOptions options;
    options.args = args;
    int exit_code = 0;
    auto services = Startup(options, exit_code);
    if (!services) return exit_code;
    return Serve(*services);
}

}  // namespace vesk::app
