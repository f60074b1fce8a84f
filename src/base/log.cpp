/*
 * Turns log messages into single lines and appends them to veskora.log, or prints them on the
 * console while no file is open. Each write takes mu, checks whether the file is due for rotation,
 * then writes and flushes the line. A rotation renames the current file, opens a new one and wakes
 * a background thread that deletes old files. A second thread runs the same check just after local
 * midnight. The flags that steer both threads have their own lock, bg_mu, and Open joins the
 * threads before it changes the file or the options.
 */
#include "base/log.hpp"

#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <mutex>
#include <thread>

#include "base/console.hpp"

namespace vesk::base {

std::string ToLogText(double v) {
    char buf[64];
    // to_chars gives the shortest text that reads back as the same double (0.1 stays "0.1") and
    // writes no terminator, so the length comes from r.ptr.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string FormatLogText(std::string_view msg, const std::vector<std::string>& values) {
    std::string out;
    if (values.empty()) return std::string(msg);
    // One "%%" anywhere turns placeholders off for the whole message: "50%% of" with the value 8
    // gives "50%% of 8", both percent signs kept.
    if (msg.find('%') == std::string_view::npos || msg.find("%%") != std::string_view::npos) {
        out = msg;
        for (const auto& v : values) {
            out += ' ';
            out += v;
        }
        return out;
    }
    std::size_t next = 0;
    for (std::size_t i = 0; i < msg.size(); ++i) {
        if (msg[i] != '%') {
            out += msg[i];
            continue;
        }
        // Flags, width and precision are skipped without effect, and the verb itself is not
        // checked: "%05d" with 7 gives "7".
        std::size_t j = i + 1;
        while (j < msg.size() && std::string_view("+-# 0123456789.").find(msg[j]) != std::string_view::npos) ++j;
        if (j == msg.size()) {
            out += "%!(NOVERB)";
            break;
        }
        // With too few values the gap is shown in the text: "%d/%d" with only 3 gives
        // "3/%!d(MISSING)".
        out += next < values.size() ? values[next] : std::string("%!") + msg[j] + "(MISSING)";
        ++next;
        i = j;
    }
    for (; next < values.size(); ++next) {
        out += ' ';
        out += values[next];
    }
    return out;
}

namespace {

std::string Day(SysTime t) {
    const std::tm tm = ToLocalTm(t);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return buf;
}

std::string Stamp(SysTime t) {
    const std::tm tm = ToLocalTm(t);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count() % 1000;
    // The remainder is negative for times before 1970; -1 becomes 999.
    if (ms < 0) ms += 1000;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d.%03d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    return buf;
}

// Works on calendar fields because a local day with a clock change does not last 24 hours. On the
// last day of a month the day passed is one past its end, which LocalSeconds has to carry over.
SysTime NextMidnight(SysTime t) {
    const std::tm tm = ToLocalTm(t);
    const std::time_t midnight = LocalSeconds(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday + 1, 0, 0, 0);
    return std::chrono::system_clock::from_time_t(midnight);
}

std::string Line(SysTime now, Log::Level level, bool mark, const std::source_location& where, std::string_view text) {
    std::string line = Stamp(now);
    line += level == Log::Level::kInfo ? " [I] " : " [E] ";
    if (mark) {
        std::string_view file = where.file_name();
        if (const auto slash = file.find_last_of('/'); slash != std::string_view::npos) file.remove_prefix(slash + 1);
        line += '[';
        line += file;
        line += ':';
        line += std::to_string(where.line());
        line += "] ";
    }
    line += ' ';
    line += text;
    return line;
}

}  // namespace

struct Log::Impl {
    std::mutex mu;  // every write and every rotation
    std::FILE* file = nullptr;
    Options options;
    const Clock* clock = &RealClock();
    std::uint64_t size = 0;
    // The local day on which the file was opened, not the day of its oldest record.
    std::string open_day;
    Console* console = nullptr;

    std::mutex bg_mu;  // taken after mu, never before it
    std::condition_variable bg_cv;
    bool stop = false;
    bool retention_pending = false;
    std::thread midnight;
    std::thread retention;

    std::filesystem::path Current() const { return options.folder / "veskora.log"; }

    // Appends, and takes the size from the file system, so a file continued after a restart keeps
    // its count.
    bool OpenCurrent(SysTime now) {
        file = std::fopen(Current().c_str(), "ab");
        if (!file) return false;
        std::error_code ec;
        const auto bytes = std::filesystem::file_size(Current(), ec);
        size = ec ? 0 : bytes;
        open_day = Day(now);
        return true;
    }

    bool Due(SysTime now) const { return size >= options.size_limit || Day(now) != open_day; }

    // Needs mu held and an open file. The new name carries the day of the rotation and the first
    // free number from 001 to 999.
    void Rotate(SysTime now) {
        namespace fs = std::filesystem;
        std::fclose(file);
        file = nullptr;
        const std::string day = Day(now);
        fs::path target;
        std::error_code ec;
        for (int n = 1; n <= 999 && target.empty(); ++n) {
            char name[64];
            std::snprintf(name, sizeof name, "veskora.%s.%03d.log", day.c_str(), n);
            if (!fs::exists(options.folder / name, ec)) target = options.folder / name;
        }
        if (target.empty()) {
            std::cerr << "log rotation: no free file name for " << day << '\n';
        } else {
            fs::rename(Current(), target, ec);
            if (ec) {
                std::cerr << "log rotation: " << ec.message() << '\n';
                target.clear();
            } else {
                fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                                fs::perm_options::replace, ec);
            }
        }
        // Also reached when the rename failed, and then continues the same file. If opening fails,
        // file stays null and no later check rotates anything.
        if (!OpenCurrent(now)) {
            std::cerr << "log rotation: cannot open " << Current().string() << '\n';
            return;
        }
        // OpenCurrent has just set size to the file's true length; left so, a full file would be
        // due again at the next record.
        if (target.empty()) {
            size = 0;  // go on in the current file; try again after another full limit
            return;
        }
        StartRetention();
    }

    // Runs with mu held, which fixes the lock order. The flag is no counter: rotations during a
    // pass lead to one further pass.
    void StartRetention() {
        std::lock_guard lock(bg_mu);
        retention_pending = true;
        if (!retention.joinable()) retention = std::thread([this] { RetentionLoop(); });
        bg_cv.notify_all();
    }

    void RetentionLoop() {
        std::unique_lock lock(bg_mu);
        for (;;) {
            bg_cv.wait(lock, [this] { return stop || retention_pending; });
            // Tested instead of stop, so a pass requested before the stop is still carried out.
            if (!retention_pending) return;
            retention_pending = false;
            // The folder is walked without the lock; otherwise a rotation, and every writer
            // waiting on mu, would stall behind it.
            lock.unlock();
            RemoveOld();
            lock.lock();
        }
    }

    void RemoveOld() const {
        namespace fs = std::filesystem;
        const auto cutoff = clock->Now() - std::chrono::hours(24) * options.retention_days;
        std::error_code ec;
        for (fs::recursive_directory_iterator it(options.folder, fs::directory_options::skip_permission_denied, ec),
             end;
             !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name.rfind("veskora", 0) != 0 || name.size() < 4 || name.compare(name.size() - 4, 4, ".log") != 0)
                continue;
            // Kept apart from ec so that trouble with one file skips that file and does not end
            // the walk.
            std::error_code fe;
            if (!it->is_regular_file(fe)) continue;
            const auto modified = it->last_write_time(fe);
            if (fe) continue;
            if (std::chrono::file_clock::to_sys(modified) < cutoff) fs::remove(it->path(), fe);
        }
    }

    void MidnightLoop() {
        std::unique_lock lock(bg_mu);
        while (!stop) {
            const auto now = clock->Now();
            // The extra 5 ms put the check past midnight, when Day already gives the new date.
            const auto wait = NextMidnight(now) - now + std::chrono::milliseconds(5);
            // StartRetention signals the same condition variable; the predicate keeps that from
            // ending the wait early.
            if (bg_cv.wait_for(lock, wait, [this] { return stop; })) return;
            // RotateIfDue takes mu and may then take bg_mu, so holding bg_mu here would deadlock.
            lock.unlock();
            owner->RotateIfDue();
            lock.lock();
        }
    }

    void Stop() {
        {
            std::lock_guard lock(bg_mu);
            stop = true;
            bg_cv.notify_all();
        }
        if (midnight.joinable()) midnight.join();
        if (retention.joinable()) retention.join();
        std::lock_guard lock(bg_mu);
        // Cleared after both joins so that Open can start the threads again.
        stop = false;
    }

    Log* owner = nullptr;
};

Log::Log() : impl_(std::make_unique<Impl>()) { impl_->owner = this; }

Log::~Log() {
    StopTasks();
    if (impl_->file) std::fclose(impl_->file);
}

void Log::StopTasks() { impl_->Stop(); }

void Log::Open(const Options& options) {
    // Must come before mu is taken: the midnight thread may be waiting for mu, and joining it
    // while holding mu would never end.
    impl_->Stop();
    std::lock_guard lock(impl_->mu);
    if (impl_->file) {
        std::fclose(impl_->file);
        impl_->file = nullptr;
    }
    impl_->options = options;
    impl_->clock = options.clock ? options.clock : &RealClock();
    std::error_code ec;
    std::filesystem::create_directories(options.folder, ec);
    if (ec) {
        std::cerr << "log: cannot create " << options.folder.string() << ": " << ec.message() << '\n';
        return;
    }
    if (!impl_->OpenCurrent(impl_->clock->Now())) {
        std::cerr << "log: cannot open " << impl_->Current().string() << '\n';
        return;
    }
    if (options.midnight_task) impl_->midnight = std::thread([this] { impl_->MidnightLoop(); });
}

void Log::UseConsole(Console* console, const Clock* clock) {
    std::lock_guard lock(impl_->mu);
    impl_->console = console;
    impl_->clock = clock ? clock : &RealClock();
}

void Log::Write(Level level, std::string_view msg, const std::vector<std::string>& values,
                const std::source_location& where) {
    const std::string text = FormatLogText(msg, values);
    std::lock_guard lock(impl_->mu);
    const SysTime now = impl_->clock->Now();
    if (impl_->file) {
        // Checked before the write, so the line that crosses the limit stays in the old file and
        // the next one starts the new file.
        if (impl_->Due(now)) impl_->Rotate(now);
        if (!impl_->file) return;
        std::string line = Line(now, level, impl_->options.source_mark, where, text);
        line += '\n';
        impl_->size += std::fwrite(line.data(), 1, line.size(), impl_->file);
        std::fflush(impl_->file);
    } else if (impl_->console) {
        impl_->console->Println(Line(now, level, false, where, text));
    }
}

void Log::RotateIfDue() {
    std::lock_guard lock(impl_->mu);
    if (!impl_->file) return;
    const SysTime now = impl_->clock->Now();
    if (impl_->Due(now)) impl_->Rotate(now);
}

}  // namespace vesk::base
