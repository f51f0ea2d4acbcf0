// The ROM and EEP text files: one address and its word (ROM, program memory) or byte (EEP,
// EEPROM) per line. Loading one into the memory image, saving an image range to one.
#pragma once

#include <cstdint>
#include <cstdio>

#include "image/memory_image.h"

namespace lptprog {

// Loads the file into mem_image, kind FILE_PROGRAM (ROM) or FILE_EEPROM (EEP), and sets
// mem_start/mem_end to the lowest and highest address loaded (both 0xFFFF when it held no
// line). Returns 1 when the file was read to its end; 0 when it cannot be opened or read (image
// and range untouched if it did not open), or at the first bad line, reported on standard
// output, with the lines before it loaded and the range covering them. A line is bad when its
// address, taken whole, lies beyond the memory, or its value does not fit a program word (ROM)
// or a byte (EEP).
std::int16_t read_rom_file(std::int16_t kind, const char* name);

// read_rom_file on a file that is already open, from where it stands; name is the file's name in
// the reports. The caller closes the file.
std::int16_t read_rom_stream(std::int16_t kind, std::FILE* file, const char* name);

// Saves image[first..last] as the file of kind, one line per address; the empty range of a
// load that found no line (0xFFFF to 0xFFFF) saves no line. A failed save leaves an existing
// file as it was. Returns 1 and reports "file ... written" when the file is complete, 0 after a
// message on the error stream otherwise.
std::int16_t write_data_file(std::int16_t kind, const char* name,
                             const std::uint16_t (&image)[MEM_IMAGE_WORDS], std::uint16_t first,
                             std::uint16_t last);

}  // namespace lptprog
