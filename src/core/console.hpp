#pragma once
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace vesk::core {

/// Standard output of the process. Lines printed by handlers and start-up go through here, so
/// that concurrent lines never interleave and tests can capture what was printed.
class Console {
public:
    using Sink = std::function<void(std::string_view)>;

    /// Writes the text as it is (no line end added).
    void Print(std::string_view text);
    /// Writes the text followed by a line feed.
    void Println(std::string_view text);
    /// Replaces the sink (tests); an empty sink restores standard output.
    void SetSink(Sink sink);

private:
    std::mutex mu_;
    Sink sink_;
};

}  // namespace vesk::core
