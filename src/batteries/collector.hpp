#pragma once
// The battery usage collector (collect_nb_g): the one background task of the battery subsystem.
// It prints "battery collect begin", makes a full pass at once and prints "battery collect end"
// after it.
#include <stop_token>

namespace vesk::core {
struct Services;
class Clock;
}  // namespace vesk::core

namespace vesk::batteries {

/// The collector task. Started by Serve before the routes are served; tests call FullPass, or
/// Run on a thread of their own and join it.
class Collector {
  public:
    Collector(core::Services& s, const core::Clock& clock);

    /// A full pass: the run collector. Every failure is caught and logged; never throws.
    void FullPass();

    /// The task: "battery collect begin", the first full pass (made even when a stop is already
    /// requested, so that every start rebuilds the derived rows), "battery collect end".
    void Run(std::stop_token stop);

  private:
    core::Services& s_;
    const core::Clock& clock_;
};

}  // namespace vesk::batteries
