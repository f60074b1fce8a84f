#pragma once
// The services over a fixture folder's settings, with what they print captured.
#include <memory>
#include <string>

#include "base/config.hpp"
#include "shared/services.hpp"
#include "support/sqlite_fixture.hpp"

namespace vesk::test {

/// Services whose console (and log, which records to the console) are captured in memory.
class CapturedServices {
  public:
    explicit CapturedServices(base::Settings settings);
    shared::Services& operator*() { return *s_; }
    shared::Services* operator->() { return s_.get(); }
    /// Everything printed so far.
    std::string Output() const { return output_.Text(); }

  private:
    CapturedOutput output_;
    std::unique_ptr<shared::Services> s_;
};

}  // namespace vesk::test
