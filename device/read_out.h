// Reading program memory and EEPROM back: into the words that the caller passes, or as a listing
// on the console.
#pragma once

#include <cstdint>

#include "device/memory_map.h"
#include "link/link.h"

namespace lptprog {

// Each takes an inclusive range read in ascending order, start <= end <= the memory's last
// address (65535 on the largest part), and needs the chip in programming mode. Nothing read is
// verified. `image` is indexed by address; only the words of the range are written. Each stops
// at a failure of the cable: what was read before it stays, nothing after; the reads say so with
// false.

// Reads each word into image.
bool read_program_memory(Link& link, std::uint16_t start, std::uint16_t end,
                         std::uint16_t (&image)[MEM_IMAGE_WORDS]);
// Reads each byte into the low half of image, the high half 0.
bool read_eeprom_memory(Link& link, std::uint16_t start, std::uint16_t end,
                        std::uint16_t (&image)[MEM_IMAGE_WORDS]);
// Reads each word into image, then lists them from there.
void list_program_memory(Link& link, std::uint16_t start, std::uint16_t end,
                         std::uint16_t (&image)[MEM_IMAGE_WORDS]);
// Reads and lists each byte.
void list_eeprom_memory(Link& link, std::uint16_t start, std::uint16_t end);

}  // namespace lptprog
