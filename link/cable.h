// The programming cable on a PC parallel port: its lines and registers, finding the port that
// carries it, the busy-wait delay in which all device timing is expressed, and the exit handler
// that leaves the target's RESET line in a defined state.
#pragma once

#include <cstdint>

#include "port/cable_wiring.h"

namespace lptprog {

// Register offsets from a port's base address; the data register is the base itself.
constexpr std::uint16_t status_offset = STATUS_REGISTER;
constexpr std::uint16_t ctrl_offset = CONTROL_REGISTER;

// Base addresses of LPT0, LPT1 and LPT2.
constexpr std::uint16_t lpt_table[3] = {0x3BC, 0x378, 0x278};

// The cable's lines (port/cable_wiring.h), by the names the program uses.
constexpr std::uint8_t RESET = CABLE_RESET;
constexpr std::uint8_t SCK = CABLE_SCK;
constexpr std::uint8_t MOSI = CABLE_MOSI;
constexpr std::uint8_t MISO = CABLE_MISO;
constexpr std::uint8_t SENSE_DRIVE = CABLE_SENSE_DRIVE;
constexpr std::uint8_t SENSE_RETURN = CABLE_SENSE_RETURN;

// Base address of the port with the cable; 0 until find_cable has located it.
extern std::uint16_t port_base;
// The LPT number to search, or -1 for all three.
extern std::int16_t lpt_number;
// Control-register reads in one delay unit.
extern std::int32_t delay_factor;
constexpr std::int32_t DEFAULT_DELAY_FACTOR = 2000;
// Nonzero: RESET stays asserted when the program ends; cleared by -en.
extern std::uint16_t hold_reset;

// Probes LPT `lpt` (or 0, 1, 2 for -1) through the cable's loop-back and returns the base of the
// first port that passes; ends the program with status 1 when none does.
std::uint16_t find_cable(std::int16_t lpt);

// Busy-waits n delay units: n x delay_factor reads of the cable port's control register.
void port_delay(std::int16_t n);

// The exit handler: writes nothing before a cable was found; otherwise leaves RESET asserted,
// or releases it after -en.
void release_reset();

// Back to the state at start-up.
void reset_cable_state();

}  // namespace lptprog
