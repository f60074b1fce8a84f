#pragma once
#include <cstdint>
#include <string>

#include "shared/services.hpp"

namespace vesk::app {

/// Where Serve listens (tests pick free ports).
struct ServeOptions {
    std::string address = "0.0.0.0";
    std::uint16_t api_port = 8880;
    std::uint16_t download_port = 8881;
};

/// Serve on the given addresses. Stops its tasks and listeners before it returns, when the API
/// listener has failed, with exit code 1.
int Serve(shared::Services& s, const ServeOptions& options);

}  // namespace vesk::app
