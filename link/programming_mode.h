// Programming mode: the RESET pulse and the Programming Enable handshake, and the chip erase
// that leaves the mode and enters it again.
#pragma once

#include "link/link.h"

namespace lptprog {

// Locates the cable on first need, then puts the chip into programming mode and sets
// link.chip_enabled; nothing is sent when it is set already. False when no cable was found
// (find_cable has said so) or the chip did not echo ("Chip can not be enabled..." printed,
// RESET asserted): the caller ends the program.
[[nodiscard]] bool enable_programming(Link& link);

// Erases flash, EEPROM and lock bits, then enters programming mode afresh; false as
// enable_programming.
[[nodiscard]] bool chip_erase(Link& link);

}  // namespace lptprog
