// ELF, as avr-gcc links a program: the data of its loadable segments, read through libelf into a
// byte image of one memory.
#pragma once

#include <optional>
#include <string>

#include "image/byte_image.h"

namespace lptprog {

struct ElfReadResult {
    // What the file gives; empty after a refusal.
    ByteImage image;
    // One line, without the file's name.
    std::optional<std::string> error;
    // The device that the program was built for, as avr-gcc's device note names it
    // (.note.gnu.avr.deviceinfo, which avr-libc writes since avr-gcc 5): "atmega328p". Nothing
    // for a file without the note.
    std::optional<std::string> device;
};

// The file's bytes (libelf reads them in place) as an AVR program: a 32-bit little-endian ELF
// file for EM_AVR. Every loadable segment's file data lies at its load address (the physical
// address): program memory is the segments below 0x800000 (.text, and .data's initial values),
// the EEPROM the segments from 0x810000 (.eeprom); segments at other addresses (fuses, lock
// bits, signature) are not read; a file without data for the memory gives an empty image.
// Refuses a file that is not such an ELF file, that ends within its headers or a segment's data,
// whose segments overlap, or whose data lies beyond the memory.
ElfReadResult read_avr_elf(std::string& bytes, const DeviceMemory& memory);

}  // namespace lptprog
