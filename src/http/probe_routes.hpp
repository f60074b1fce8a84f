#pragma once
#include <string>
#include <vector>

namespace vesk::base {
class Console;
}  // namespace vesk::base

namespace vesk::http {

class Router;

/// `/test`: the probe route. Any method: status 200, body "3", open cross-origin headers and
/// the JSON content type; prints "recv test req" and reads no body.
void RegisterTestRoute(Router& router, base::Console& console);

/// `/debug/vars`: {"cmdline": [...], "memstats": {...}} with the process's arguments and its
/// memory figures (from /proc/self/status and the allocator), any method.
void RegisterMetricsRoute(Router& router, std::vector<std::string> cmdline);

/// The JSON document of `/debug/vars`.
std::string MetricsJson(const std::vector<std::string>& cmdline);

}  // namespace vesk::http
