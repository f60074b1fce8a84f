#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.hpp"
#include "shared/services.hpp"

namespace vesk::http {
class Router;
}

namespace vesk::app {

struct StartupOptions {
    std::vector<std::string> args;
    std::filesystem::path work_dir;    ///< where conf/, the IP-region file and authfile/ are found;
                                       ///< the process's working directory when empty
    std::filesystem::path exe_folder;  ///< the executable's folder; found from /proc when empty
    const base::Clock* clock = nullptr;
    base::Console::Sink console_sink;  ///< where standard output goes (tests); the real one when empty
};

/// Reads conf/app.conf (exit code 2 when it cannot be read or parsed), then fills the services in
/// order: the built-in tables, the IP-region file, the session timings, the log, the main database
/// and the tables read from it. Returns the services, or null with `exit_code` set when a step
/// ended the process.
std::unique_ptr<shared::Services> Startup(const StartupOptions& options, int& exit_code);

/// Registers every route, in the order of the route table.
void RegisterRoutes(http::Router& router, shared::Services& s);

/// Serving: background tasks, routes, "listen server ...", the download listener and the API
/// listener. Returns the exit code when the API listener fails.
int Serve(shared::Services& s);

/// The whole process; returns its exit code.
int Run(const std::vector<std::string>& args);

}  // namespace vesk::app
