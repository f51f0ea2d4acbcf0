// The memory image that the whole-memory operations hand each other: one 16-bit word per program
// word or EEPROM byte, and the range that the last read or load filled.
#pragma once

#include <cstdint>

#include "device/memory_map.h"

namespace lptprog {

// The range of a load that found no line.
constexpr std::uint16_t EMPTY_RANGE = 0xFFFF;

struct MemoryImage {
    // The image at start-up: every word erased (0xFFFF), the range 0 to 0.
    MemoryImage();

    // Indexed by address. EEPROM bytes are held in the low half of their word.
    std::uint16_t words[MEM_IMAGE_WORDS];
    // First and last address, inclusive, of the range; EMPTY_RANGE in both marks an empty range.
    std::uint16_t start = 0;
    std::uint16_t end = 0;
};

}  // namespace lptprog
