/*
 * Builds a heap-held set of services over the given settings, then captures its console and log.
 */
#include "support/captured_services.hpp"

#include <utility>

namespace vesk::test {

CapturedServices::CapturedServices(base::Settings settings) : s_(std::make_unique<shared::Services>()) {
    UseProjectOdbcDrivers();
    s_->settings = std::move(settings);
    output_.Capture(s_->console, s_->log);
}

}  // namespace vesk::test
