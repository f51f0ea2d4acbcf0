// The clock of the chip on the cable and the SCK phase it needs: the chip samples SCK with its own
// clock, so each high and each low phase must last a few of its cycles.
#pragma once

#include <cstdint>

#include "port/frequency.h"

namespace lptprog {

// ATmega and ATtiny parts leave the factory on a 1 MHz RC oscillator.
constexpr std::uint64_t DEFAULT_TARGET_CLOCK_HZ = 1 * MHZ;

// The shortest SCK high or low phase, in nanoseconds, for a chip on `clock_hz`: the parts want
// more than 2 of its cycles below 12 MHz and more than 3 from there on; one cycle more is given,
// of a clock taken 10 % slow, as an RC oscillator may run.
constexpr std::uint64_t sck_phase_ns(std::uint64_t clock_hz)
{
    const std::uint64_t cycles = clock_hz < 12 * MHZ ? 3 : 4;
    // cycles / (0.9 * clock_hz) seconds, rounded up to the next nanosecond.
    const std::uint64_t slow_clock_tenths = 9 * clock_hz;
    return (cycles * 10'000'000'000 + slow_clock_tenths - 1) / slow_clock_tenths;
}

// The phase for the factory clock: what the ports keep when no other clock is given.
constexpr std::uint64_t DEFAULT_SCK_PHASE_NS = sck_phase_ns(DEFAULT_TARGET_CLOCK_HZ);

}  // namespace lptprog
