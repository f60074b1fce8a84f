#pragma once
#include <filesystem>
#include <string>

namespace vesk::base {

/// The folder of the running executable, or the reason it cannot be found.
struct ModulePath {
    std::filesystem::path folder;  ///< empty on failure
    std::string error;             ///< empty on success
};

/// The path of the running executable as the system reports it (/proc/self/exe), without its
/// last element. Used to place the log file and the download folder.
ModulePath GetModuleCurrentPath();

}  // namespace vesk::base
