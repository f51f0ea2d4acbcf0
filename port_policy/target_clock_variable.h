// LPTPROG_TARGET_CLOCK, the setting that tells the programs the clock of the chip on the cable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lptprog {

constexpr const char* TARGET_CLOCK_VARIABLE = "LPTPROG_TARGET_CLOCK";

// Reads a clock in Hz: decimal digits with an optional fraction and an optional k or M suffix
// ("16000000", "128k", "3.6864M"), a whole number of Hz from 1 kHz to 100 MHz. None, with one
// line for the operator (without its line end) in `error`, when the value is malformed.
std::optional<std::uint64_t> parse_target_clock(const std::string& value, std::string& error);

// The clock that the variable's `value` gives, or the factory clock when it is unset or empty.
// None, with the line in `error`, when the value is malformed.
std::optional<std::uint64_t> target_clock_from_variable(const std::optional<std::string>& value,
                                                        std::string& error);

}  // namespace lptprog
