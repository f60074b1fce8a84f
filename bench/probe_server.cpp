// Serves the route table on one loopback port for load tests: bench/http_probe.sh.
// Usage: vesk_probe_server <address> <port>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/app.hpp"
#include "http/listener.hpp"
#include "shared/services.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <address> <port>\n", argv[0]);
        return 2;
    }
    // Declared before the listener, which is built on its router, so it is destroyed after it.
    // Only the command line is filled in here; everything else keeps its default state.
    vesk::shared::Services services;
    services.cmdline.assign(argv, argv + argc);
    vesk::app::RegisterRoutes(services.router, services);
    vesk::http::Listener listener(services.router);
    if (const auto error = listener.Listen(argv[1], static_cast<std::uint16_t>(std::atoi(argv[2]))); !error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // An empty text from Listen means success, whereas any return from Run is reported and ends
    // with exit code 1.
    const std::string error = listener.Run();
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
}
