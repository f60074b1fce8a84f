/*
 * Writes text to the sink or standard output under one lock, so a sink must not print to the same
 * Console.
 */
#include "core/console.hpp"

#include <cstdio>

namespace vesk::core {

void Console::Print(std::string_view text) {
    std::lock_guard lock(mu_);
    if (sink_) {
        sink_(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void Console::Println(std::string_view text) {
    std::string line(text);
    // Joined first, so one locked Print covers both.
    line += '\n';
    Print(line);
}

void Console::SetSink(Sink sink) {
    std::lock_guard lock(mu_);
    sink_ = std::move(sink);
}

}  // namespace vesk::core
