// The cable on a parallel port and the chip behind it: the one object that every operation on the
// chip is handed. It holds the port the registers are reached through, where the cable was found,
// the settings of the run that the options make (LPT number, delay factor, debug trace, what RESET
// does at the end) and whether the chip is in programming mode.
#pragma once

#include <array>
#include <cstdint>

#include "port/port.h"

namespace lptprog {

constexpr std::int32_t DEFAULT_DELAY_FACTOR = 2000;

// The chip's three device-code bytes (its signature), code byte 0 first.
using DeviceCodes = std::array<std::uint8_t, 3>;

class Link {
public:
    explicit Link(Port& port) : port_(port) {}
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

    // Set by -lptN: the LPT number to search, or -1 for all three.
    std::int16_t lpt_number = -1;
    // Set by -xNNN: control-register reads in one delay unit.
    std::int32_t delay_factor = DEFAULT_DELAY_FACTOR;
    // Set by -d and toggled by DEBUG: every trace line of the program.
    bool debug = false;
    // Cleared by -en: RESET is released when the program ends instead of staying asserted.
    bool hold_reset = true;
    // Base address of the port with the cable; 0 until find_cable has located it.
    std::uint16_t base = 0;
    // Set once the chip has echoed Programming Enable; cleared by a chip erase until it has
    // echoed again.
    bool chip_enabled = false;
    // What the chip answered to the device-code reads at its last entry into programming mode:
    // which part it is, for every operation that depends on it.
    DeviceCodes device_codes{};
    // Whether codes name a chip that enters programming mode without echoing Programming Enable
    // (the AT90S1200): only its codes then show that it has entered. Set by the layer that knows
    // the parts; while unset, a chip is in programming mode only once it has echoed.
    bool (*enters_without_echo)(const DeviceCodes& codes) = nullptr;

private:
    Port& port_;
};

}  // namespace lptprog
