// What -lp, -le, LP and LE load into the memory image: the ROM or EEP file, or the Intel HEX or
// ELF file of the AVR toolchains, told apart by its content.
#pragma once

#include "image/byte_image.h"
#include "image/file_reports.h"
#include "image/input_file.h"
#include "image/memory_image.h"

namespace lptprog {

enum class Loaded {
    // The image and its range hold the file: burn them.
    IMAGE,
    // The file has no EEPROM data, and the EEPROM is to be left as it is; the image is unchanged.
    NOTHING_TO_BURN,
    // Refused or unreadable, after the report; the image is unchanged.
    FAILED,
};

// Loads the file into image for the memory. A ROM or EEP file is read exactly as read_rom_file
// reads it. An Intel HEX or ELF file loads as the ROM or EEP file that lptprog-conv makes of it:
// every cell from the lowest to the highest of which it gives a byte becomes the image range,
// erased (0xFFFF, 0xFF) where it gives none. Intel HEX may give the EEPROM from 0 or, as
// avr-objcopy writes it, from avr-gcc's 0x810000 (EepromLinkAddress::TAKEN). Such a file without
// data for the memory is refused for program memory, and leaves the EEPROM as it is with a note
// ("NAME: no EEPROM data, the EEPROM is left as it is"). An ELF file built for another part than
// the memory's (its avr-gcc device note tells) is loaded after an error line that names both. A
// refused Intel HEX or ELF file is reported in one line on the error stream.
[[nodiscard]] Loaded read_input_file(const DeviceMemory& memory, const char* name,
                                     MemoryImage& image, const FileReports& reports);

// The two steps of read_input_file, for a row that must know whether the file opens before it
// knows the memory: opening the file (false after the report of a file that cannot be opened),
// then loading it.
[[nodiscard]] bool open_input_file(InputFile& file, const char* name, const FileReports& reports);
[[nodiscard]] Loaded read_input_file(const DeviceMemory& memory, InputFile& file, const char* name,
                                     MemoryImage& image, const FileReports& reports);

}  // namespace lptprog
