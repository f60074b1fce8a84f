#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace vesk::base {

/// Standard output of the process. Lines printed by handlers and start-up go through here, so
/// that concurrent lines never interleave and tests can capture what was printed. Printing only
/// queues the text: one writer thread writes the queue in the order it was made and flushes it
/// at most 100 ms after a text was queued, and at exit.
class Console {
  public:
    using Sink = std::function<void(std::string_view)>;

    /// Writes to standard output.
    Console();
    /// Writes to `out` (tests).
    explicit Console(std::FILE* out);
    /// Writes what is queued.
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    /// Queues the text as it is (no line end added).
    void Print(std::string_view text);
    /// Queues the text followed by a line feed.
    void Println(std::string_view text);
    /// A line that a route prints as part of its output, which operators and their tools read on
    /// standard output: the change statements it runs with their values, the personnel report's
    /// "111111111: <flag>" progress line. Not a leftover of debugging: tests pin these lines.
    void RouteLine(std::string_view line) { Println(line); }
    /// Replaces the output by a sink that is called at once, in the printing thread (tests); an
    /// empty sink restores the queued output.
    void SetSink(Sink sink);
    /// Writes and flushes everything queued so far before it returns.
    void Flush();

    /// The longest a queued text waits before it is written.
    static constexpr std::chrono::milliseconds kFlushInterval{100};

  private:
    void Append(std::string_view text, bool line_end);
    void WriterLoop();
    /// Takes the queue and writes it; `out_mu_` must be held.
    void WriteQueued();

    std::FILE* out_;
    std::mutex mu_;  // guards the members below
    std::condition_variable cv_;
    Sink sink_;
    std::string queued_;
    bool stopping_ = false;
    bool writer_started_ = false;
    std::thread writer_;
    std::mutex out_mu_;  // held while a taken queue is written, so that writes keep their order
};

}  // namespace vesk::base
