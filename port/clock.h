// The clock that the port's accesses are paced on: the host's monotonic clock on the hardware.
#pragma once

#include <cstdint>

namespace lptprog {

class MonotonicClock {
public:
    virtual ~MonotonicClock() = default;
    // Nanoseconds of a clock that never jumps, from an arbitrary start.
    virtual std::uint64_t monotonic_ns() = 0;
};

}  // namespace lptprog
