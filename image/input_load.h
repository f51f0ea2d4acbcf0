// What -lp, -le, LP and LE load into the memory image: the ROM or EEP file, or the Intel HEX or
// ELF file of the AVR toolchains, told apart by its content.
#pragma once

#include "image/byte_image.h"
#include "image/file_reports.h"
#include "image/input_file.h"
#include "image/memory_image.h"

namespace lptprog {

// Loads the file into image for the memory; true when it was loaded, false after the reports. A
// ROM or EEP file is read exactly as read_rom_file reads it. An Intel HEX or ELF file loads as the
// ROM or EEP file that lptprog-conv makes of it: every cell from the lowest to the highest of
// which it gives a byte becomes the image range, erased (0xFFFF, 0xFF) where it gives none; a file
// without data leaves the range empty (EMPTY_RANGE to EMPTY_RANGE), as an empty ROM file does.
// Intel HEX EEPROM data may lie from 0 or from avr-gcc's 0x810000. A refused Intel HEX or ELF file
// is reported in one line on the error stream and leaves the image and its range as they were.
[[nodiscard]] bool read_input_file(const DeviceMemory& memory, const char* name, MemoryImage& image,
                                   const FileReports& reports);

// The two steps of read_input_file, for a row that must know whether the file opens before it
// knows the memory: opening the file (false after the report of a file that cannot be opened),
// then loading it.
[[nodiscard]] bool open_input_file(InputFile& file, const char* name, const FileReports& reports);
[[nodiscard]] bool read_input_file(const DeviceMemory& memory, InputFile& file, const char* name,
                                   MemoryImage& image, const FileReports& reports);

}  // namespace lptprog
