/*
 * Hands out one shared SystemClock, built on first use.
 */
#include "core/clock.hpp"

namespace vesk::core {

Clock& RealClock() {
    static SystemClock clock;
    return clock;
}

}  // namespace vesk::core
