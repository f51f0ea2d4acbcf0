// Programming the memory image into the chip: the whole image range with its progress dots, or
// one word.
#pragma once

#include <cstdint>

#include "image/memory_image.h"
#include "link/link.h"

namespace lptprog {

// Writes word at address the way a burn of kind does: program memory as its low byte, then its
// high byte; EEPROM as its low byte only. Stops at the first byte that fails (prog_mem_byte has
// reported it) and returns false; false also for an unknown kind, which writes nothing.
bool write_image_word(Link& link, std::int16_t kind, std::uint16_t address, std::uint16_t word);

// Writes the words of the image's range into program memory (FILE_PROGRAM) or EEPROM
// (FILE_EEPROM), printing a dot for the first address and every hundredth after it. Returns 1
// when every address was written; 0 for an unknown kind, a range beyond the memory, or a failed
// byte, which ends the burn at once without a line end after the dots.
std::int16_t burn_memory(Link& link, std::int16_t kind, const MemoryImage& image);

}  // namespace lptprog
