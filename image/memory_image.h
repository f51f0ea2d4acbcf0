// The memory image shared by every whole-memory operation: one 16-bit word per program word or
// EEPROM byte, and the range that the last read or load filled.
#pragma once

#include <cstdint>

#include "device/memory_map.h"

namespace lptprog {

extern std::uint16_t mem_image[MEM_IMAGE_WORDS];
// First and last address, inclusive, of the image range; 0xFFFF in both marks an empty range.
extern std::uint16_t mem_start;
extern std::uint16_t mem_end;

// The state at start-up: every word erased (0xFFFF), range 0 to 0.
void clear_mem_image();

}  // namespace lptprog
