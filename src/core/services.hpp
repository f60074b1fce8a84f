#pragma once
// The shared services of the process, built once by start-up in order and handed by reference
// to every subsystem's route registration. No globals looked up by name.
#include <filesystem>
#include <string>
#include <vector>

#include "core/clock.hpp"
#include "core/config.hpp"
#include "core/console.hpp"
#include "core/db/db.hpp"
#include "core/download_folder.hpp"
#include "core/http/router.hpp"
#include "core/log.hpp"

namespace vesk::core {

struct Services {
    explicit Services(const Clock& c = RealClock()) : clock(c) {}
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    const Clock& clock;
    Console console;
    Settings settings;
    Log log;
    std::filesystem::path exe_folder;  ///< the executable's folder; empty when unknown
    std::vector<std::string> cmdline;
    std::string ip_region;             ///< the IP-region file's bytes, read whole
    db::Pool main;                     ///< sqlConn: the main database
    DownloadFolder downloads;          ///< authfile in the executable's folder, set at start-up
    http::Router router{log, console, clock};  ///< the one route table of both listeners
};

}  // namespace vesk::core
