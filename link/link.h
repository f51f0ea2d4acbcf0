// The cable and the chip behind it: the one object that every operation on the chip is handed.
// It holds the cable, the run's reporter, where the cable was found, the settings of the run that
// the options make (LPT number, delay factor, what RESET does at the end), whether the chip is
// in programming mode and whether its EEPROM has been erased since.
#pragma once

#include <cstdint>
#include <string>

#include "port/cable.h"
#include "port/target_clock.h"
#include "process/reporter.h"

namespace lptprog {

constexpr std::int32_t DEFAULT_DELAY_FACTOR = 2000;

class Link {
public:
    Link(Cable& run_cable, Reporter& run_reporter) : cable(run_cable), reporter(run_reporter) {}
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    // Whether find_cable has located the cable.
    bool located() const { return cable_lpt >= 0; }

    // Now on the clock that the cable runs on (port/cable.h).
    std::uint64_t now_ns() { return cable.now_ns(); }

    Cable& cable;
    // Where the link and the device operations report; its tracing (-d, DEBUG) is the debug
    // trace of every instruction.
    Reporter& reporter;
    // Set by -lptN: the LPT number to search, or -1 for all three.
    std::int16_t lpt_number = -1;
    // Set by -xNNN: register accesses in one delay unit.
    std::int32_t delay_factor = DEFAULT_DELAY_FACTOR;
    // Cleared by -en: RESET is released when the program ends instead of staying asserted.
    bool hold_reset = true;
    // The LPT number the cable was found as; -1 until find_cable has located it.
    int cable_lpt = -1;
    // Set once the chip has entered programming mode (it echoed Programming Enable, or its codes
    // named a part that enters without the echo); cleared by a chip erase until it has entered
    // again.
    bool chip_enabled = false;
    // Set by a chip erase, cleared by the next write into the EEPROM: until then every EEPROM cell
    // reads 0xFF, unless the chip's EESAVE fuse kept the EEPROM through the erase.
    bool eeprom_erased = false;
    // The shortest SCK phase the cable keeps now, and what chose it, for -df and the trace
    // (link/sck_pace.h).
    std::uint64_t sck_phase_ns = DEFAULT_SCK_PHASE_NS;
    std::string pace_source = "the default, for a 1 MHz clock";
    // LPTPROG_TARGET_CLOCK is set: the pace stays as it gives, whatever the chip says.
    bool pace_fixed = false;
};

}  // namespace lptprog
