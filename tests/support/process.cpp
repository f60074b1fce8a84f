/*
 * Runs a child program to its end with both output streams sent to files, and builds IP-region
 * files by running the generator that way. RunProcess forks, points the child's output at two
 * temporary files, waits, then reads the files back and removes them. WriteXdb goes through
 * RunProcess and turns a non-zero exit into an exception.
 */
#include "support/process.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>

#include "support/temp_dir.hpp"

namespace vesk::test {

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::filesystem::path& cwd) {
    // The process id keeps test processes apart and the counter keeps calls within one process
    // apart, so parallel runs do not share an output file.
    static std::atomic<int> counter{0};
    const std::string tag = std::to_string(getpid()) + "-" + std::to_string(counter++);
    const auto out_file = std::filesystem::temp_directory_path() / ("vesk-out-" + tag);
    const auto err_file = std::filesystem::temp_directory_path() / ("vesk-err-" + tag);
    // Everything the child needs is made before the fork: the test process has other threads, so
    // the child may only make async-signal-safe calls (an allocation could wait for a lock forever).
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const std::string dir = cwd.string();
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || chdir(dir.c_str()) != 0) _exit(127);
        execv(args[0], args.data());
        // Reached only when execv fails; _exit skips the exit handlers and stream flushing copied
        // from the parent.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ProcessResult result;
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadFile(out_file);
    result.err = ReadFile(err_file);
    std::filesystem::remove(out_file);
    std::filesystem::remove(err_file);
    return result;
}

void WriteXdb(const std::filesystem::path& file, const std::vector<std::vector<std::string>>& ranges) {
    std::vector<std::string> argv{XdbgenBinary().string(), file.string()};
    // Flattens the ranges: two of them add six arguments after the file name.
    for (const auto& r : ranges) argv.insert(argv.end(), r.begin(), r.end());
    const auto result = RunProcess(argv, std::filesystem::current_path());
    if (result.exit_code != 0) throw std::runtime_error("veskora-xdbgen failed: " + result.err);
}

std::filesystem::path VeskoraBinary() { return VESK_VESKORA_BIN; }
std::filesystem::path XdbgenBinary() { return VESK_XDBGEN_BIN; }

}  // namespace vesk::test
