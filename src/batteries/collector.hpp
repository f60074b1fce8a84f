#pragma once
// The battery usage collector (collect_nb_g): the one background task of the battery subsystem.
// It prints "battery collect begin", makes a full pass at once, then a full pass for every tick of
// its hourly timer and for the request waiting in ch_battery_info (which every run change made
// before the pass starts shares), and a roll-up for every message of ch_battery_notify, printing
// "battery collect end" after each pass.
#include <chrono>
#include <cstddef>
#include <functional>
#include <stop_token>
#include <string>

#include "batteries/deps.hpp"

namespace vesk::batteries {

/// The kinds of pass: the run collector then the roll-up, or the roll-up alone.
enum class Pass { kFull, kRollUp };

/// What the collector's timing and choices are made of; production uses the defaults.
struct CollectorOptions {
    /// The timer's period, counted from the start (or from construction until Start).
    std::chrono::steady_clock::duration period = std::chrono::hours(1);
    /// The wait when no source has anything.
    std::chrono::steady_clock::duration poll = std::chrono::seconds(1);
    /// Picks one of `n` ready sources (0 to n-1). Default: uniformly at random.
    std::function<std::size_t(std::size_t n)> pick;
    /// Waits `d`, returning early when a stop is requested. Default: a real wait.
    std::function<void(std::stop_token, std::chrono::steady_clock::duration d)> sleep;
    /// Called at the start of every pass, inside it. Tests hold the collector here.
    std::function<void(Pass)> in_pass;
    /// Called inside each well's store transaction of the run collector (see StoreHook).
    std::function<void(const std::string& well)> in_store;
};

/// The collector task. Started by Serve before the routes are served; tests call Start and Step
/// with an injected clock, or Run on a thread of their own and join it.
class Collector {
  public:
    Collector(const Deps& d, const base::Clock& clock, CollectorOptions options = {});

    /// A full pass: the run collector, then the roll-up. Every failure is logged; never throws.
    void FullPass();
    /// A roll-up pass. Every failure is logged; never throws.
    void RollUpPass();

    /// The start: the timer begins, "battery collect begin", the first full pass,
    /// "battery collect end".
    void Start();
    /// One look at the sources without waiting: takes one message (the waiting run-change request,
    /// or a rated-life message) or the waiting tick, chosen at random among the ready ones, and runs its pass with
    /// its end line. False when none was ready.
    bool Step();
    /// The task: Start (even when a stop is already requested, so that every start rebuilds the
    /// derived rows), then Step until a stop is requested, waiting `poll` whenever none was ready.
    void Run(std::stop_token stop);

  private:
    /// Whether a tick waits: at most one is held, later ones are dropped.
    bool TickReady();
    void RunPass(Pass pass);
    /// The run collector over every well in its scope; what escapes it is logged.
    void CollectRuns();

    Deps d_;
    const base::Clock& clock_;
    CollectorOptions options_;
    std::chrono::steady_clock::time_point next_tick_{};
    bool tick_waiting_ = false;
};

}  // namespace vesk::batteries
