// Provisional log: writes each record as one line; rotation and retention come with the log work.
#include "core/log.hpp"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <mutex>

#include "core/console.hpp"

namespace vesk::core {

// Without a precision, to_chars writes the shortest text that reads back as the same double,
// whatever the locale: 0.1 gives 0.1. That takes at most 24 characters, so the buffer cannot
// overflow.
std::string ToLogText(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Each value follows the message after one space, in order: "err:" with "a" and "b" gives "err: a
// b".
std::string FormatLogText(std::string_view msg, const std::vector<std::string>& values) {
    std::string out(msg);
    for (const auto& v : values) {
        out += ' ';
        out += v;
    }
    return out;
}

struct Log::Impl {
    std::mutex mu;
    std::ofstream file;
    Console* console = nullptr;
};

Log::Log() : impl_(std::make_unique<Impl>()) {}
Log::~Log() = default;

void Log::Open(const Options& options) {
    std::filesystem::create_directories(options.folder);
    impl_->file.open(options.folder / "veskora.log", std::ios::app);
}

void Log::UseConsole(Console* console, const Clock*) { impl_->console = console; }

void Log::Write(Level level, std::string_view msg, const std::vector<std::string>& values,
                const std::source_location&) {
    std::string line = level == Level::kInfo ? "[I]  " : "[E]  ";
    line += FormatLogText(msg, values);
    // The line is complete before the lock is taken, so threads wait only for the output and their
    // records do not interleave.
    std::lock_guard lock(impl_->mu);
    if (impl_->file.is_open()) {
        impl_->file << line << '\n' << std::flush;
    } else if (impl_->console) {
        // The console gets records only while no file is open.
        impl_->console->Println(line);
    }
}

void Log::RotateIfDue() {}

}  // namespace vesk::core
