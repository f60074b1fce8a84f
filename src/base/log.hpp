#pragma once
#include <concepts>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.hpp"
#include "base/log_text.hpp"

namespace vesk::base {

class Console;

/// A log message with the place in the source that recorded it.
struct LogMsg {
    template <class S>
        requires std::convertible_to<const S&, std::string_view>
    LogMsg(const S& t, std::source_location w = std::source_location::current()) : text(t), where(w) {}
    std::string_view text;
    std::source_location where;
};

/// The rotating log file logs/veskora.log (one line per record, written at once under one lock,
/// rotated by day and by size, rotated files kept 10 days).
class Log {
  public:
    enum class Level { kInfo, kError };

    struct Options {
        std::filesystem::path folder;         ///< the logs folder
        std::uint64_t size_limit = 52428800;  ///< bytes; a file at or above it is rotated
        int retention_days = 10;
        bool source_mark = true;       ///< "[file:line]" mark (only with a config file)
        const Clock* clock = nullptr;  ///< defaults to the real clock
        bool midnight_task = true;     ///< start the task that rotates at local midnight
    };

    Log();
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    /// Opens veskora.log in options.folder (the logs folder, created when missing) for appending;
    /// its present size counts towards the limit. On failure the error goes to standard error and
    /// the log records nothing.
    void Open(const Options& options);
    /// With no file: records go to the console in the same line form (no configuration file).
    void UseConsole(Console* console, const Clock* clock = nullptr);

    template <class... Args>
    void Info(LogMsg msg, const Args&... values) {
        Write(Level::kInfo, msg.text, {ToLogText(values)...}, msg.where);
    }
    template <class... Args>
    void Error(LogMsg msg, const Args&... values) {
        Write(Level::kError, msg.text, {ToLogText(values)...}, msg.where);
    }

    void Write(Level level, std::string_view msg, const std::vector<std::string>& values,
               const std::source_location& where);

    /// Runs the rotation check now (tests; the midnight task uses it).
    void RotateIfDue();

    /// Stops the midnight task and finishes a pending retention pass (the destructor does it too).
    void StopTasks();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vesk::base
