// LPTPROG_TARGET_CLOCK, the clock of the chip on the cable, and the SCK phase it needs: the chip
// samples SCK with its own clock, so each high and each low phase must last a few of its cycles.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "port/host.h"

namespace lptprog {

constexpr const char* TARGET_CLOCK_VARIABLE = "LPTPROG_TARGET_CLOCK";

// ATmega and ATtiny parts leave the factory on a 1 MHz RC oscillator.
constexpr std::uint64_t DEFAULT_TARGET_CLOCK_HZ = 1'000'000;

// The shortest SCK high or low phase, in nanoseconds, for a chip on `clock_hz`: the parts want
// more than 2 of its cycles below 12 MHz and more than 3 from there on; one cycle more is given,
// of a clock taken 10 % slow, as an RC oscillator may run.
constexpr std::uint64_t sck_phase_ns(std::uint64_t clock_hz)
{
    const std::uint64_t cycles = clock_hz < 12'000'000 ? 3 : 4;
    // cycles / (0.9 * clock_hz) seconds, rounded up to the next nanosecond.
    const std::uint64_t slow_clock_tenths = 9 * clock_hz;
    return (cycles * 10'000'000'000 + slow_clock_tenths - 1) / slow_clock_tenths;
}

// The phase for the factory clock: what the ports keep when the variable is not set.
constexpr std::uint64_t DEFAULT_SCK_PHASE_NS = sck_phase_ns(DEFAULT_TARGET_CLOCK_HZ);

// Reads a clock in Hz: decimal digits with an optional fraction and an optional k or M suffix
// ("16000000", "128k", "3.6864M"), a whole number of Hz from 1 kHz to 100 MHz. None, with one
// line for the operator (without its line end) in `error`, when the value is malformed.
std::optional<std::uint64_t> parse_target_clock(const std::string& value, std::string& error);

// The clock that the variable gives, or the factory clock when it is unset or empty. None, with
// the line in `error`, when the variable is malformed.
std::optional<std::uint64_t> target_clock_from_environment(Host& host, std::string& error);

}  // namespace lptprog
