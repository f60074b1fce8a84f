#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace vesk::test {

/// What a finished child process left behind.
struct ProcessResult {
    int exit_code = -1;  ///< -1 when it did not exit normally
    std::string out;     ///< standard output
    std::string err;     ///< standard error
};

/// Runs a program with arguments in folder `cwd` and waits for it.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::filesystem::path& cwd);

/// Writes an IP-region file with the given (first IP, last IP, region) ranges.
void WriteXdb(const std::filesystem::path& file, const std::vector<std::vector<std::string>>& ranges);

/// The built server executable and the IP-region file generator.
std::filesystem::path VeskoraBinary();
std::filesystem::path XdbgenBinary();

}  // namespace vesk::test
