// The real start-up and serving, on loopback ports of the caller's choice, for the load scripts
// (bench/run.sh, bench/soak.sh). Runs in the current folder, which must be prepared as the
// executable's folder (conf/app.conf, ipregion.xdb, the database folder).
// Usage: vesk_bench_server <api-port> <download-port>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/app.hpp"
#include "app/serve.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <api-port> <download-port>\n", argv[0]);
        return 2;
    }
    vesk::app::StartupOptions options;
    options.args.assign(argv, argv + argc);
    options.work_dir = std::filesystem::current_path();
    options.exe_folder = options.work_dir;
    int exit_code = 0;
    auto services = vesk::app::Startup(options, exit_code);
    if (!services) return exit_code;
    vesk::app::ServeOptions serve;
    serve.address = "127.0.0.1";
    serve.api_port = static_cast<std::uint16_t>(std::atoi(argv[1]));
    serve.download_port = static_cast<std::uint16_t>(std::atoi(argv[2]));
    return vesk::app::Serve(*services, serve);
}
