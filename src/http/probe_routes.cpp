/*
 * Registers two routes that report on the process: one answers with a fixed body, the other with a
 * JSON document of the arguments and memory figures. That document is built anew for each request
 * from the kernel's status text and the allocator's counters. The arguments are fixed at
 * registration.
 */
#include "http/probe_routes.hpp"

#include <malloc.h>

#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string_view>

#include "base/console.hpp"
#include "http/router.hpp"

namespace vesk::http {

void RegisterTestRoute(Router& router, base::Console& console) {
    // The console is captured by reference and must outlive the route.
    router.AddQuick("/test", [&console](const Request&, Response& resp) {
        console.Println("recv test req");
        resp.status = 200;
        resp.headers = {{"Access-Control-Allow-Origin", "*"},
                        {"Access-Control-Allow-Headers", "Content-Type"},
                        {"Content-Type", "application/json"}};
        resp.body.assign(1, '3');  // assigning the literal trips a false -Wrestrict in GCC 12
    });
}

std::string MetricsJson(const std::vector<std::string>& cmdline) {
    // The ordered type keeps members in the order they are added: status lines as the kernel lists
    // them, then the heap figures.
    nlohmann::ordered_json mem = nlohmann::ordered_json::object();
    // Figures of /proc/self/status, in bytes where the kernel gives kB.
    static constexpr std::pair<std::string_view, std::string_view> kStatus[] = {
        {"VmPeak:", "VirtualPeak"}, {"VmSize:", "Virtual"}, {"VmHWM:", "ResidentPeak"}, {"VmRSS:", "Resident"},
        {"VmData:", "Data"},        {"VmStk:", "Stack"},    {"Threads:", "Threads"}};
    // If the file cannot be opened, the loop does not run and its figures are missing from the
    // document.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        for (const auto& [key, name] : kStatus) {
            if (!line.starts_with(key)) continue;
            std::istringstream in(line.substr(key.size()));
            std::uint64_t value = 0;
            std::string unit;
            in >> value >> unit;
            // "VmRSS: 2048 kB" becomes 2097152. "Threads: 9" has no unit, so `unit` stays empty
            // and the 9 is kept as it is.
            mem[std::string(name)] = unit == "kB" ? value * 1024 : value;
        }
    }
    // mallinfo2 counts in size_t; the int fields of the older mallinfo wrap on large heaps.
    const struct mallinfo2 mi = mallinfo2();
    mem["HeapArena"] = mi.arena;
    mem["HeapMapped"] = mi.hblkhd;
    mem["HeapInUse"] = mi.uordblks;
    mem["HeapFree"] = mi.fordblks;
    mem["HeapReleasable"] = mi.keepcost;
    nlohmann::ordered_json doc = nlohmann::ordered_json::object();
    doc["cmdline"] = cmdline;
    doc["memstats"] = std::move(mem);
    return doc.dump() + "\n";
}

void RegisterMetricsRoute(Router& router, std::vector<std::string> cmdline) {
    router.Add("/debug/vars", [cmdline = std::move(cmdline)](const Request&, Response& resp) {
        resp.status = 200;
        resp.headers = {{"Content-Type", "application/json; charset=utf-8"}};
        resp.body = MetricsJson(cmdline);
    });
}

}  // namespace vesk::http
