// Start-up and the end of the option scan: the program as a whole, whatever port it runs on.
#pragma once

#include <cstdint>

#include "device/prog_mem_byte.h"
#include "port/cable.h"
#include "process/reporter.h"

namespace lptprog {

// Registers the exit handler, performs the options from left to right and then ends, or enters
// programming mode and runs the menu; every instruction goes through `cable`, every report to
// `reporter`, and EEPROM bytes are written as eeprom_write says. target_clock_hz: the chip clock
// that the cable's SCK phases allow for (LPTPROG_TARGET_CLOCK). Never returns; call it once per
// process, with a cable and a reporter that were made before it and outlive the exit handler.
[[noreturn]] void run_program(int argc, char** argv, Cable& cable, Reporter& reporter,
                              EepromWrite eeprom_write, std::uint64_t target_clock_hz);

}  // namespace lptprog
