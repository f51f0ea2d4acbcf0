// Programming mode: the RESET pulse and the Programming Enable handshake, and the chip erase
// that leaves the mode and enters it again.
#pragma once

#include <cstdint>

namespace lptprog {

// 1 once the chip has echoed Programming Enable.
extern std::uint16_t chip_enabled;

// Locates the cable on first need, then puts the chip into programming mode; returns only on
// success and ends the program with status 1 when the chip does not answer.
void enable_programming();

// Erases flash, EEPROM and lock bits, then enters programming mode afresh.
void chip_erase();

// Back to the state at start-up.
void reset_programming_mode_state();

}  // namespace lptprog
