// A clock written in a setting: "16000000", "128k", "3.6864M", for every variable that gives one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lptprog {

// Reads a clock in Hz: decimal digits with an optional fraction and an optional k or M suffix
// ("16000000", "128k", "3.6864M"), a whole number of Hz from 1 kHz to 100 MHz. None, with one
// line for the operator that names `variable` (without its line end) in `error`, when the value
// is malformed.
std::optional<std::uint64_t> parse_clock_setting(const char* variable, const std::string& value,
                                                 std::string& error);

}  // namespace lptprog
