#include "support/captured_services.hpp"

#include <utility>

namespace vesk::test {

CapturedServices::CapturedServices(core::Settings settings) : s_(std::make_unique<core::Services>()) {
    UseProjectOdbcDrivers();
    s_->settings = std::move(settings);
    output_.Capture(s_->console, s_->log);
}

}  // namespace vesk::test
