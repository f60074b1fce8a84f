#include "batteries/collector.hpp"

#include <exception>

#include "batteries/run_collector.hpp"
#include "core/services.hpp"

namespace vesk::batteries {

Collector::Collector(core::Services& s, const core::Clock& clock) : s_(s), clock_(clock) {}

void Collector::FullPass() {
    try {
        CollectWellNb1(s_);
    } catch (const std::exception& e) {
        s_.log.Error("collect_well_nb err:", e.what());
    } catch (...) {
        s_.log.Error("collect_well_nb err:", "unknown error");
    }
}

void Collector::Run(std::stop_token stop) {
    (void)stop;
    (void)clock_;
    s_.console.Println("battery collect begin");
    FullPass();
    s_.console.Println("battery collect end");
}

}  // namespace vesk::batteries
