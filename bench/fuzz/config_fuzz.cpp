// libFuzzer target: the INI reader. Any text either parses or throws ConfigError; lookups on
// what parsed never fail. Includes are resolved against an empty folder, so nothing is read.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/config.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const auto config = vesk::base::Config::Parse(text, "/nonexistent-fuzz-folder");
        for (const char* key : {"server", "port", "user", "password", "database", "backend", "runmode", ""}) {
            (void)config.String(key);
            (void)config.Int(key);
        }
        (void)vesk::base::Settings::From(config);
    } catch (const vesk::base::ConfigError&) {
    }
    return 0;
}
