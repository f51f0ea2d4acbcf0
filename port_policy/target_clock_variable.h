// LPTPROG_TARGET_CLOCK, the setting that tells the programs the clock of the chip on the cable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "port/clock_setting.h"

namespace lptprog {

constexpr const char* TARGET_CLOCK_VARIABLE = "LPTPROG_TARGET_CLOCK";

// Reads the variable's clock in Hz as port/clock_setting.h reads one. None, with one line for the
// operator (without its line end) in `error`, when the value is malformed.
inline std::optional<std::uint64_t> parse_target_clock(const std::string& value, std::string& error)
{
    return parse_clock_setting(TARGET_CLOCK_VARIABLE, value, error);
}

}  // namespace lptprog
