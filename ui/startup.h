// Start-up and the end of the option scan: the program as a whole, whatever port it runs on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "device/prog_mem_byte.h"
#include "port/cable_search.h"
#include "process/reporter.h"

namespace lptprog {

// Registers the exit handler, performs the options from left to right and then ends, or enters
// programming mode and runs the menu; every instruction goes through the cable that `search`
// finds, every report to `reporter`, and EEPROM bytes are written as eeprom_write says.
// target_clock_hz: the chip clock that LPTPROG_TARGET_CLOCK gives, for which the cable keeps its
// SCK phases from its start; none when it is not set. Never returns; call it once per process, with
// a search, its cables and a reporter that were made before it and outlive the exit handler.
[[noreturn]] void run_program(int argc, char** argv, CableSearch& search, Reporter& reporter,
                              EepromWrite eeprom_write,
                              std::optional<std::uint64_t> target_clock_hz);

// The clock that LPTPROG_TARGET_CLOCK's `value` gives; none when it is unset or empty. A
// malformed value ends the program with status 1 after one line on the error stream, prefixed
// with prog_name.
std::optional<std::uint64_t> target_clock_setting(const char* prog_name,
                                                  const std::optional<std::string>& value);

}  // namespace lptprog
