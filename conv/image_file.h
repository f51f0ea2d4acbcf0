// The files lptprog-conv reads and writes: Intel HEX and the ROM or EEP file of the programmer,
// and avr-gcc's ELF files, which it reads only.
#pragma once

#include <optional>

#include "image/byte_image.h"
#include "image/input_file.h"
#include "process/reporter.h"

namespace lptprog::conv {

// Leads this program's own messages on the error stream.
constexpr char CONV_NAME[] = "lptprog-conv";

// What a file is written as.
enum class FileFormat {
    INTEL_HEX,
    // The ROM file for program memory, the EEP file for EEPROM.
    MEMORY_FILE,
};

struct LoadedImage {
    InputFormat format;
    ByteImage image;
};

// A file whose first character, after a UTF-8 byte order mark and white space, is ':' is Intel
// HEX, one that starts with the ELF magic is ELF; any other file (an empty one too) is the
// memory's ROM or EEP file, read as lptprog reads it. A ROM or EEP file gives every cell from its
// lowest to its highest address. Nothing when the file cannot be read or is refused, after the
// report on why as an error: the HEX reader's with the line, the ELF reader's, or the
// programmer's own for a ROM or EEP file, led by this program's name. EEPROM data at avr-gcc's
// 0x810000 is refused in Intel HEX, and is what an ELF file gives for the EEPROM.
std::optional<LoadedImage> load_image(const DeviceMemory& memory, const char* name,
                                      Reporter& reporter);

// Writes the image in the format, replacing the file only once it is complete, and reports it
// as a note; false after the programmer's own report of a failed save as an error. A ROM or EEP
// file holds every cell from the lowest to the highest that the image gives, with erased values
// in its gaps.
bool save_image(const DeviceMemory& memory, FileFormat format, const ByteImage& image,
                const char* name, Reporter& reporter);

}  // namespace lptprog::conv
