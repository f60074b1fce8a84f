#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace vesk::app {

/// Runs the process: configuration, start-up, tasks, routes, listeners. Returns the exit code.
int Run(const std::vector<std::string>& args);

}  // namespace vesk::app
