// What -lp, -le, LP and LE load into the memory image: the ROM or EEP file, or the Intel HEX or
// ELF file of the AVR toolchains, told apart by its content.
#pragma once

#include <cstdint>

namespace lptprog {

// Loads the file into mem_image for kind (FILE_PROGRAM or FILE_EEPROM); 1 when it was loaded, 0
// after the reports. A ROM or EEP file is read exactly as read_rom_file reads it. An Intel HEX or
// ELF file loads as the ROM or EEP file that lptprog-conv makes of it: every cell from the lowest
// to the highest of which it gives a byte becomes the image range, erased (0xFFFF, 0xFF) where
// it gives none; a file without data leaves the range empty (0xFFFF to 0xFFFF), as an empty ROM
// file does. Intel HEX EEPROM data may lie from 0 or from avr-gcc's 0x810000. A refused Intel HEX
// or ELF file is reported in one line on the error stream and leaves the image and its range as
// they were.
std::int16_t read_input_file(std::int16_t kind, const char* name);

}  // namespace lptprog
