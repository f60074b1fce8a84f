/*
 * Queues printed text under mu_ and lets one thread per console, started by the first queued
 * print, write it in batches. Flush, the destructor and an exit handler can write too; each writer
 * holds out_mu_ while it takes the queue and writes it, which keeps the order. Locks are taken in
 * the order registry, out_mu_, mu_. With a sink set, text skips the queue.
 */
#include "base/console.hpp"

#include <cstdlib>
#include <set>
#include <system_error>

namespace vesk::base {

namespace {

/// A queue larger than this is written without waiting for the interval.
constexpr std::size_t kHighWater = std::size_t{64} << 10;

/// Every live console, flushed when the process exits through exit().
struct Registry {
    std::mutex mu;
    std::set<Console*> consoles;
};

Registry& Consoles() {
    static Registry* registry = [] {
        auto* r = new Registry;  // never destroyed: exit handlers may still use it
        std::atexit([] {
            std::lock_guard lock(Consoles().mu);
            for (Console* c : Consoles().consoles) c->Flush();
        });
        return r;
    }();
    return *registry;
}

}  // namespace

Console::Console() : Console(stdout) {}

Console::Console(std::FILE* out) : out_(out) {
    std::lock_guard lock(Consoles().mu);
    Consoles().consoles.insert(this);
}

Console::~Console() {
    {
        // Leaves the registry first, so that the exit handler cannot reach a console that is being
        // destroyed.
        std::lock_guard lock(Consoles().mu);
        Consoles().consoles.erase(this);
    }
    {
        std::lock_guard lock(mu_);
        stopping_ = true;
        cv_.notify_all();
    }
    if (writer_.joinable()) writer_.join();
    // The writer returns on stopping_ without writing what is left.
    Flush();
}

void Console::Print(std::string_view text) { Append(text, false); }

void Console::Println(std::string_view text) { Append(text, true); }

void Console::Append(std::string_view text, bool line_end) {
    std::unique_lock lock(mu_);
    if (sink_) {
        // The sink runs with mu_ held, so it must not print to this console.
        if (!line_end) return sink_(text);
        std::string line(text);
        line += '\n';
        sink_(line);
        return;
    }
    const bool was_empty = queued_.empty();
    queued_.append(text);
    if (line_end) queued_ += '\n';
    if (!writer_started_ && !stopping_) {
        writer_started_ = true;
        try {
            writer_ = std::thread([this] { WriterLoop(); });
        } catch (const std::system_error&) {
            writer_started_ = false;  // no thread: this call writes
            lock.unlock();
            Flush();
            return;
        }
    }
    if (!writer_started_) {
        lock.unlock();
        Flush();
        return;
    }
    // A queue that already held text has signalled the writer, so only the first text or a large
    // queue needs a signal.
    if (was_empty || queued_.size() >= kHighWater) cv_.notify_all();
}

void Console::SetSink(Sink sink) {
    Flush();
    std::lock_guard lock(mu_);
    sink_ = std::move(sink);
}

void Console::Flush() {
    std::lock_guard out_lock(out_mu_);
    WriteQueued();
}

void Console::WriteQueued() {
    std::string text;
    {
        std::lock_guard lock(mu_);
        text.swap(queued_);
    }
    if (!text.empty()) std::fwrite(text.data(), 1, text.size(), out_);
    std::fflush(out_);
}

void Console::WriterLoop() {
    std::unique_lock lock(mu_);
    for (;;) {
        cv_.wait(lock, [&] { return stopping_ || !queued_.empty(); });
        if (stopping_) return;
        // Lines that follow within the interval go out in the same write.
        cv_.wait_for(lock, kFlushInterval, [&] { return stopping_ || queued_.size() >= kHighWater; });
        // Released before out_mu_ is taken: Flush takes out_mu_ first and then mu_, so holding mu_
        // here could deadlock.
        lock.unlock();
        {
            std::lock_guard out_lock(out_mu_);
            WriteQueued();
        }
        lock.lock();
    }
}

}  // namespace vesk::base
