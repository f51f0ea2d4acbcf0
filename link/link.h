// The cable on a parallel port and the chip behind it: the one object that every operation on the
// chip is handed. It holds the port the registers are reached through, the run's reporter, where
// the cable was found, the settings of the run that the options make (LPT number, delay factor,
// what RESET does at the end) and whether the chip is in programming mode.
#pragma once

#include <cstdint>

#include "port/port.h"
#include "process/reporter.h"

namespace lptprog {

constexpr std::int32_t DEFAULT_DELAY_FACTOR = 2000;

class Link {
public:
    Link(Port& port, Reporter& run_reporter) : reporter(run_reporter), port_(port) {}
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    // One register of the port. A stop signal that has arrived ends the program here, so a wait
    // of any length is cut short at its next access.
    std::uint8_t read(std::uint16_t address);
    void write(std::uint16_t address, std::uint8_t value);

    // The backend itself, for what it tells about its ports: where the found one really is, and
    // why others could not be reached.
    Port& port() { return port_; }

    // Now on the clock that the port's accesses run on (port.h).
    std::uint64_t now_ns() { return port_.monotonic_ns(); }

    // Where the link and the device operations report; its tracing (-d, DEBUG) is the debug
    // trace of every instruction.
    Reporter& reporter;
    // Set by -lptN: the LPT number to search, or -1 for all three.
    std::int16_t lpt_number = -1;
    // Set by -xNNN: control-register reads in one delay unit.
    std::int32_t delay_factor = DEFAULT_DELAY_FACTOR;
    // Cleared by -en: RESET is released when the program ends instead of staying asserted.
    bool hold_reset = true;
    // Base address of the port with the cable; 0 until find_cable has located it.
    std::uint16_t base = 0;
    // Set once the chip has entered programming mode (it echoed Programming Enable, or its codes
    // named a part that enters without the echo); cleared by a chip erase until it has entered
    // again.
    bool chip_enabled = false;

private:
    Port& port_;
};

}  // namespace lptprog
