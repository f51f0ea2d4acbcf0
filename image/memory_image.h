// The memory image that the whole-memory operations hand each other: one 16-bit word per program
// word or EEPROM byte, and the range that the last read or load filled.
#pragma once

#include <cstdint>

#include "device/memory_map.h"

namespace lptprog {

// The range of a load that found no line: beyond every address, since the largest part's last
// word, 65535, can be a range of its own.
constexpr std::uint32_t EMPTY_RANGE = 0xFFFFFFFF;

struct MemoryImage {
    // The image at start-up: every word erased (0xFFFF), the range 0 to 0.
    MemoryImage();

    // Indexed by address. EEPROM bytes are held in the low half of their word.
    std::uint16_t words[MEM_IMAGE_WORDS];
    // First and last address, inclusive, of the range; EMPTY_RANGE in both marks an empty range.
    std::uint32_t start = 0;
    std::uint32_t end = 0;
};

// An address of the range as the reports print it: the empty range's as -1, as it always has.
constexpr long shown_address(std::uint32_t address)
{
    return address == EMPTY_RANGE ? -1 : static_cast<long>(address);
}

}  // namespace lptprog
