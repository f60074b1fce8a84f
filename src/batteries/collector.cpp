/*
 * Runs the battery passes one after another on the caller's thread. Run calls Start for the first
 * full pass, then loops on Step, which gathers the ready sources, picks one and hands its pass to
 * RunPass. The timer state, next_tick_ and tick_waiting_, has no lock, so Start, Step and Run must
 * not overlap on different threads.
 */
#include "batteries/collector.hpp"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <random>
#include <utility>

#include "batteries/rollup.hpp"
#include "batteries/run_collector.hpp"

namespace vesk::batteries {
namespace {

// Needs n of at least 1, because n - 1 would wrap at zero. Each thread has its own engine, so no
// lock is needed.
std::size_t PickAtRandom(std::size_t n) {
    thread_local std::mt19937 engine{std::random_device{}()};
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(engine);
}

// Nothing notifies the local condition variable and the predicate stays false, so only the timeout
// or a stop request ends the wait.
void SleepUnlessStopped(std::stop_token stop, std::chrono::steady_clock::duration d) {
    std::mutex mu;
    std::condition_variable_any cv;
    std::unique_lock lock(mu);
    cv.wait_for(lock, stop, d, [] { return false; });
}

/// Where a pass comes from: a rated-life message, the waiting run-change request or the hourly tick.
enum class Source { kRatedLifeChanged, kRunsChanged, kTick };

}  // namespace

Collector::Collector(const Deps& d, const base::Clock& clock, CollectorOptions options)
    : d_(d), clock_(clock), options_(std::move(options)) {
    if (!options_.pick) options_.pick = PickAtRandom;
    if (!options_.sleep) options_.sleep = SleepUnlessStopped;
    next_tick_ = clock_.Steady() + options_.period;
}

// Catches everything here, so that FullPass goes on to the roll-up even when collecting fails.
void Collector::CollectRuns() {
    try {
        CollectRunsOfChangedWells(d_.main, d_.names, d_.wells, d_.log, options_.in_store);
    } catch (const std::exception& e) {
        d_.log.Error("collect_well_nb err:", e.what());
    } catch (...) {
        d_.log.Error("collect_well_nb err:", "unknown error");
    }
}

void Collector::FullPass() {
    CollectRuns();
    RollUpPass();
}

void Collector::RollUpPass() {
    try {
        RollUpTotals(d_.main.pool, d_.names, d_.log);
    } catch (const std::exception& e) {
        d_.log.Error("collect_all_nb err:", e.what());
    } catch (...) {
        d_.log.Error("collect_all_nb err:", "unknown error");
    }
}

void Collector::RunPass(Pass pass) {
    if (options_.in_pass) options_.in_pass(pass);
    switch (pass) {
        case Pass::kFull:
            FullPass();
            break;
        case Pass::kRollUp:
            RollUpPass();
            break;
    }
    d_.console.Println("battery collect end");
}

void Collector::Start() {
    next_tick_ = clock_.Steady() + options_.period;
    tick_waiting_ = false;
    d_.console.Println("battery collect begin");
    RunPass(Pass::kFull);
}

bool Collector::TickReady() {
    const auto now = clock_.Steady();
    // A zero or negative period turns the timer off, which also keeps the division below from
    // dividing by zero.
    if (options_.period > std::chrono::steady_clock::duration::zero() && now >= next_tick_) {
        tick_waiting_ = true;
        // Ticks that fell due while one was waiting are dropped; the next one keeps the rhythm.
        const auto missed = (now - next_tick_) / options_.period;
        // With a period of 1 h, a tick due at 10:00 and now 12:30, missed is 2, so the next tick
        // is due at 13:00.
        next_tick_ += (missed + 1) * options_.period;
    }
    return tick_waiting_;
}

bool Collector::Step() {
    Source ready[3];
    std::size_t n = 0;
    if (d_.rated_life_changes.Size() > 0) ready[n++] = Source::kRatedLifeChanged;
    if (d_.run_changes.Size() > 0) ready[n++] = Source::kRunsChanged;
    if (TickReady()) ready[n++] = Source::kTick;
    if (n == 0) return false;
    // The remainder keeps an injected picker's answer inside the filled part of ready.
    const std::size_t chosen = n == 1 ? 0 : options_.pick(n) % n;
    switch (ready[chosen]) {
        case Source::kRatedLifeChanged:
            (void)d_.rated_life_changes.TryReceive();
            RunPass(Pass::kRollUp);
            break;
        case Source::kRunsChanged:
            if (d_.run_changes.TryReceive()) RunPass(Pass::kFull);
            break;
        case Source::kTick:
            tick_waiting_ = false;
            RunPass(Pass::kFull);
            break;
    }
    return true;
}

void Collector::Run(std::stop_token stop) {
    Start();
    while (!stop.stop_requested()) {
        // Sleeps only after an idle look, so waiting work is taken without a pause between passes.
        if (!Step()) options_.sleep(stop, options_.poll);
    }
}

}  // namespace vesk::batteries
