#pragma once
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>

#include "base/clock.hpp"

namespace vesk::base {

class Console;

/// An export file that could not be created or completed; what() says why (the folder's own
/// error when it is unknown, else the failed call, the path and the system's reason).
class ExportError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// The download folder `authfile` in the executable's folder: exporters write into it, `/file/`
/// hands its files out and the sweeper removes them about a minute after the time in their name.
/// It is resolved once at start-up, before any thread reads it, and never created by the system.
class DownloadFolder {
  public:
    /// Uses this folder.
    void Set(std::filesystem::path folder);
    /// The executable's folder is unknown (why, in `error`): nothing is written, served or swept.
    void SetUnknown(std::string error);
    /// The folder; empty when unknown.
    const std::filesystem::path& Path() const { return folder_; }
    /// Why the folder is unknown.
    const std::string& Error() const { return error_; }

    struct FileCloser {
        void operator()(std::FILE* f) const {
            if (f) std::fclose(f);
        }
    };
    /// A new export file, created under a temporary name and open for writing. Only
    /// CommitExportFile gives it its final name, so that a process killed during an export
    /// leaves no cut file under a name that /file/ serves.
    struct ExportFile {
        std::string name;                             ///< the final name, answered in `fileId` and served under /file/
        std::filesystem::path path;                   ///< the temporary file being written
        std::filesystem::path final_path;             ///< where CommitExportFile puts it
        std::unique_ptr<std::FILE, FileCloser> file;  ///< reset it to close the file early
    };
    /// Creates the export file named by `time` (nanoseconds since 1970) and `ext` (".csv",
    /// ".xlsx", ".pdf"). The name is taken exclusively: when it (or its temporary) exists
    /// already, the next nanosecond is tried, so two exports never share a file. Throws
    /// ExportError when the file cannot be created.
    ExportFile CreateExportFile(std::string_view ext, SysTime time) const;

    /// The entry of the folder that a name under /file/ names ("" is the folder itself), or
    /// nullopt when it does not exist or is refused: "." and ".." elements, empty elements,
    /// absolute names, backslashes, NUL, and symbolic links that lead outside the folder.
    std::optional<std::filesystem::path> Resolve(std::string_view name) const;

  private:
    std::filesystem::path folder_;
    std::string error_ = "the download folder is not set";
};

/// The export file name: decimal nanoseconds since 1970 followed by the extension.
std::string ExportFileName(SysTime time, std::string_view ext);

/// CreateExportFile in any folder (the report writers hold the folder's path).
DownloadFolder::ExportFile CreateExportFileIn(const std::filesystem::path& folder, std::string_view ext, SysTime time);
/// Completes an export: flushes the file to disk, closes it (when still open) and renames it
/// to its final name (the next free nanosecond, should that name have been taken meanwhile, so
/// `name` may change). On failure the temporary is removed and ExportError says why.
void CommitExportFile(DownloadFolder::ExportFile& file);
/// Abandons an export: closes and removes its temporary file.
void DiscardExportFile(DownloadFolder::ExportFile& file);

/// True for the temporary name of an export being written (".<final name>.part"): /file/
/// neither serves nor lists it.
bool IsExportTemporary(std::string_view name);

/// The export sweeper (`checkFileExpired`): a timer ticks every 180 seconds; the task looks
/// for a waiting tick, sweeping when there is one and sleeping 60 seconds otherwise.
class Sweeper {
  public:
    /// Sleeps for the duration unless stopped first; answers false when stopped.
    using Sleep = std::function<bool(std::stop_token, std::chrono::seconds)>;

    static constexpr std::chrono::seconds kTick{180};
    static constexpr std::chrono::seconds kLook{60};
    /// A file is removed when the sweep's whole second minus its name's second exceeds this; a
    /// temporary when this long has passed since it was last written.
    static constexpr std::int64_t kMaxAgeSeconds = 60;

    /// `sleep` defaults to a real sleep that a stop request ends at once.
    Sweeper(const DownloadFolder& folder, Console& console, const Clock& clock, Sleep sleep = {});

    /// One sweep at the clock's current time. Answers false when the sweeper must end for good
    /// (the executable's folder is unknown).
    bool Sweep();
    /// The task: runs until stopped or until a sweep ends it.
    void Run(std::stop_token stop);

  private:
    const DownloadFolder& folder_;
    Console& console_;
    const Clock& clock_;
    Sleep sleep_;
};

}  // namespace vesk::base
