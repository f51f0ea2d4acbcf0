// The menu's alter dialogue: one program word or EEPROM byte asked on the console, stored into
// the image, then written into the chip.
#pragma once

#include "ui/program.h"

namespace lptprog {

// Each asks for an address and a value (hexadecimal), stores the value into the program's memory
// image at the address, which it keeps even when the write then fails, and writes it. True when
// the chip took it, false when a prompt failed (nothing stored) or a byte write failed.
[[nodiscard]] bool alter_program_memory(Program& program);
[[nodiscard]] bool alter_eeprom_memory(Program& program);

}  // namespace lptprog
