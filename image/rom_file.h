// The ROM and EEP text files: one address and its word (ROM, program memory) or byte (EEP,
// EEPROM) per line. Loading one into the memory image, saving an image range to one.
#pragma once

#include <cstdint>
#include <cstdio>

#include "image/byte_image.h"
#include "image/file_reports.h"
#include "image/memory_image.h"

namespace lptprog {

// Loads the file into image, for the memory's kind FILE_PROGRAM (ROM) or FILE_EEPROM (EEP), and
// sets its range to the lowest and highest address loaded (both EMPTY_RANGE when it held no line).
// True when the file was read to its end; false when it cannot be opened or read (image and range
// untouched if it did not open), or at the first bad line, reported as `reports` say, with the
// lines before it loaded and the range covering them. A line is bad when its address, taken
// whole, lies beyond the memory (whose part the report names unless the part keeps the original
// behaviour), or its value does not fit a program word (ROM) or a byte (EEP).
[[nodiscard]] bool read_rom_file(const DeviceMemory& memory, const char* name, MemoryImage& image,
                                 const FileReports& reports);

// read_rom_file on a file that is already open, from where it stands; name is the file's name in
// the reports. The caller closes the file.
[[nodiscard]] bool read_rom_stream(const DeviceMemory& memory, std::FILE* file, const char* name,
                                   MemoryImage& image, const FileReports& reports);

// Saves the words of the image's range, as far as the memory reaches, as the file of its kind,
// one line per address; the empty range of a load that found no line saves no line. A failed save
// leaves an existing file as it was. True, after "file ... written" on standard output, when the
// file is complete; false after a message on the error stream otherwise.
[[nodiscard]] bool write_data_file(const DeviceMemory& memory, const char* name,
                                   const MemoryImage& image, const FileReports& reports);

}  // namespace lptprog
