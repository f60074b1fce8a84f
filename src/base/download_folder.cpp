/*
 * Gives exports their files and later removes them. CreateExportFileIn opens a temporary, the
 * caller fills it, and then CommitExportFile flushes it and renames it to its final name, or
 * DiscardExportFile deletes it. Resolve maps a requested name to an entry inside the folder and
 * refuses temporaries. Sweeper::Run waits for ticks and calls Sweep, which takes a file's age from
 * the number in its name, or from the last write time for a temporary. Creating, committing and
 * sweeping thus share one name format, and a change to it has to reach all three.
 */
#include "base/download_folder.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "base/console.hpp"

namespace vesk::base {

namespace fs = std::filesystem;

namespace {

/// A signed decimal 64-bit integer: an optional sign and at least one digit, nothing else.
std::optional<std::int64_t> ParseInt64(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    // from_chars reads a minus sign but rejects a plus, so only the plus is cut off. A number too
    // large for 64 bits sets ec and gives nullopt.
    const std::string_view number = text.front() == '+' ? digits : text;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec != std::errc() || end != number.data() + number.size()) return std::nullopt;
    return value;
}

std::int64_t Nanoseconds(SysTime t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

/// True when `inner` is `outer` or lies below it (both canonical).
bool IsWithin(const fs::path& inner, const fs::path& outer) {
    // Whole path elements are compared, not characters, so /data/files2 is not taken to lie within
    // /data/files.
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (i == inner.end() || *i != *o) return false;
    }
    return true;
}

}  // namespace

void DownloadFolder::Set(fs::path folder) {
    folder_ = std::move(folder);
    error_.clear();
}

void DownloadFolder::SetUnknown(std::string error) {
    folder_.clear();
    error_ = std::move(error);
}

std::string ExportFileName(SysTime time, std::string_view ext) {
    return std::to_string(Nanoseconds(time)) + std::string(ext);
}

namespace {

constexpr std::string_view kTemporarySuffix = ".part";
constexpr int kNameAttempts = 1000;

std::string TemporaryName(std::string_view final_name) {
    return "." + std::string(final_name) + std::string(kTemporarySuffix);
}

std::string ErrnoText(std::string_view what, const fs::path& path, int err) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(err);
}

/// Moves `from` to `to` unless `to` exists. Answers 0 or the errno.
int RenameNoReplace(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // These two codes mean that the flag is not supported. Any other errno goes back to the
    // caller, which tries another name on EEXIST.
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the flag: a hard link cannot replace either.
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    ::unlink(from.c_str());
    return 0;
}

// Flushes the directory entry, without which a rename could be lost in a power cut although the
// file's data is on disk. Errors are ignored, as the file already has its final name.
void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool IsExportTemporary(std::string_view name) {
    // The size test asks for at least one character between the dot and the suffix, so "..part" is
    // not a temporary.
    return name.size() > 1 + kTemporarySuffix.size() && name.front() == '.' && name.ends_with(kTemporarySuffix);
}

DownloadFolder::ExportFile CreateExportFileIn(const fs::path& folder, std::string_view ext, SysTime time) {
    std::int64_t ns = Nanoseconds(time);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt, ++ns) {
        DownloadFolder::ExportFile out;
        out.name = std::to_string(ns) + std::string(ext);
        out.final_path = folder / out.name;
        out.path = folder / TemporaryName(out.name);
        std::error_code exists_ec;
        // symlink_status does not follow links, so even a dangling link counts as a taken name.
        // This is only an early look; the rename in CommitExportFile makes the final decision.
        if (fs::exists(fs::symlink_status(out.final_path, exists_ec))) continue;
        // O_EXCL makes the creation atomic: of two exports with the same time, one gets EEXIST and
        // moves on to the next nanosecond.
        const int fd = ::open(out.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            throw ExportError(ErrnoText("open", out.final_path, errno));
        }
        out.file.reset(::fdopen(fd, "wb"));
        if (!out.file) {
            // When fdopen fails the descriptor still belongs to this function. The reason is saved
            // before close and unlink can overwrite errno.
            const std::string why = ErrnoText("open", out.final_path, errno);
            ::close(fd);
            ::unlink(out.path.c_str());
            throw ExportError(why);
        }
        return out;
    }
    throw ExportError("no free export file name near " + std::to_string(Nanoseconds(time)));
}

DownloadFolder::ExportFile DownloadFolder::CreateExportFile(std::string_view ext, SysTime time) const {
    if (folder_.empty()) throw ExportError(error_);
    return CreateExportFileIn(folder_, ext, time);
}

void CommitExportFile(DownloadFolder::ExportFile& file) {
    int failure = 0;
    if (file.file) {
        // Released from its owner so that the result of fclose can be checked; the deleter would
        // drop it.
        std::FILE* f = file.file.release();
        if (std::fflush(f) != 0) failure = errno != 0 ? errno : EIO;
        // fsync covers only what the kernel has, so it must come after fflush has emptied the
        // stream's buffer.
        if (failure == 0 && ::fsync(::fileno(f)) != 0) failure = errno;
        // Closes the stream even after an earlier failure, but keeps the first error as the one
        // reported.
        if (std::fclose(f) != 0 && failure == 0) failure = errno != 0 ? errno : EIO;
    } else {
        // Written by a library under the temporary's path.
        const int fd = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            failure = errno;
        } else {
            if (::fsync(fd) != 0) failure = errno;
            ::close(fd);
        }
    }
    if (failure != 0) {
        ::unlink(file.path.c_str());
        throw ExportError(ErrnoText("write", file.final_path, failure));
    }
    const fs::path folder = file.final_path.parent_path();
    const std::string ext = file.final_path.extension().string();
    std::int64_t ns = 0;
    {
        const std::string stem = file.final_path.stem().string();
        // The stem is the nanosecond number given at creation; it is the starting point for later
        // names if this one is taken.
        std::from_chars(stem.data(), stem.data() + stem.size(), ns);
    }
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const int err = RenameNoReplace(file.path, file.final_path);
        if (err == 0) {
            SyncFolder(folder);
            return;
        }
        if (err != EEXIST) {
            ::unlink(file.path.c_str());
            throw ExportError(ErrnoText("rename", file.final_path, err));
        }
        // Both name and final_path move on together, so callers must read the name after the
        // commit.
        file.name = std::to_string(++ns) + ext;
        file.final_path = folder / file.name;
    }
    ::unlink(file.path.c_str());
    throw ExportError("no free export file name for " + file.path.string());
}

void DiscardExportFile(DownloadFolder::ExportFile& file) {
    file.file.reset();
    ::unlink(file.path.c_str());
}

std::optional<fs::path> DownloadFolder::Resolve(std::string_view name) const {
    if (folder_.empty()) return std::nullopt;
    // A NUL would end the path early once it reaches a system call.
    if (name.find('\0') != std::string_view::npos || name.find('\\') != std::string_view::npos) return std::nullopt;
    std::string_view rest = name;
    if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    if (!name.empty() && rest.empty()) return std::nullopt;  // "/" alone
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const auto part = rest.substr(0, slash);
        // An empty first element means a leading slash; joining such an absolute name to folder_
        // would replace the folder instead of extending it.
        if (part.empty() || part == "." || part == "..") return std::nullopt;
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        // One trailing slash was removed above, so this catches a second one, as in "a//".
        if (slash != std::string_view::npos && rest.empty()) return std::nullopt;
    }
    std::error_code ec;
    const fs::path base = fs::canonical(folder_, ec);
    if (ec) return std::nullopt;
    // canonical follows symbolic links and fails for a missing entry. Both paths are resolved, so
    // the comparison also holds when folder_ itself is reached through a link.
    fs::path target = fs::canonical(folder_ / fs::path(std::string(name)), ec);
    if (ec || !IsWithin(target, base)) return std::nullopt;
    // Tested on the resolved target, so a link with another name that points to a temporary is
    // refused too.
    if (IsExportTemporary(target.filename().string())) return std::nullopt;  // an export being written
    return target;
}

Sweeper::Sweeper(const DownloadFolder& folder, Console& console, const Clock& clock, Sleep sleep)
    : folder_(folder), console_(console), clock_(clock), sleep_(std::move(sleep)) {
    if (!sleep_) {
        sleep_ = [](std::stop_token stop, std::chrono::seconds d) {
            std::mutex mu;
            std::condition_variable_any cv;
            std::unique_lock lock(mu);
            // The predicate is always false, so a spurious wake-up does not end the wait; only the
            // timeout or a stop request does.
            cv.wait_for(lock, stop, d, [] { return false; });
            return !stop.stop_requested();
        };
    }
}

bool Sweeper::Sweep() {
    const fs::path& folder = folder_.Path();
    if (folder.empty()) {
        console_.Println("GetModuleCurrentPath() failed err: " + folder_.Error());
        return false;
    }
    std::error_code ec;
    // The names are collected before anything is removed, because deleting entries during a
    // directory iteration may or may not show in it.
    std::vector<std::string> names;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    if (ec) {
        console_.Println("read folder " + folder.string() + " failed err: " + ec.message());
        // An unreadable folder does not end the sweeper; the next tick tries again.
        return true;
    }
    std::sort(names.begin(), names.end());
    const std::int64_t now_seconds = std::chrono::floor<std::chrono::seconds>(clock_.Now()).time_since_epoch().count();
    for (const auto& name : names) {
        if (IsExportTemporary(name)) {
            // Left by an export that never completed (or one still being written, whose time
            // of last write is recent).
            const auto written = fs::last_write_time(folder / name, ec);
            if (ec) continue;
            const auto written_sys = std::chrono::file_clock::to_sys(written);
            const std::int64_t written_seconds =
                std::chrono::floor<std::chrono::seconds>(written_sys).time_since_epoch().count();
            if (now_seconds - written_seconds > kMaxAgeSeconds) fs::remove(folder / name, ec);
            continue;
        }
        const auto dot = name.find('.');
        if (dot == std::string::npos) continue;
        // Only names with an integer before the first dot are candidates; other entries are left
        // alone.
        const auto ns = ParseInt64(std::string_view(name).substr(0, dot));
        if (!ns) continue;
        // A file named 1700000000999999999.csv counts as second 1700000000: it stays at 1700000060
        // and goes at 1700000061.
        if (now_seconds - *ns / 1000000000 > kMaxAgeSeconds) {
            fs::remove(folder / name, ec);  // a failure is retried at the next sweep
        }
    }
    return true;
}

void Sweeper::Run(std::stop_token stop) {
    auto next_tick = clock_.Steady() + kTick;
    while (!stop.stop_requested()) {
        const auto now = clock_.Steady();
        // Missed ticks fall together into one sweep. With next_tick at 180 s and now at 600 s, 420
        // / 180 + 1 is 3, so next_tick moves to 720 s and the original rhythm is kept.
        if (now >= next_tick) {
            // One tick waits at most; ticks that came while it waited are lost.
            next_tick += kTick * ((now - next_tick) / kTick + 1);
            if (!Sweep()) return;
            continue;
        }
        if (!sleep_(stop, kLook)) return;
    }
}

}  // namespace vesk::base
