// The chip's two memories as every layer works with them: how large their cells are, and the
// instruction bytes that read and write them. How far each reaches is the part's (part.h). The one
// place these facts live.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lptprog {

// The first byte of the instruction that reads or writes one byte of a memory; the address
// follows in the second and third byte.
struct ByteInstructions {
    std::uint8_t read;
    std::uint8_t write;
};

struct MemoryMap {
    // The largest value of a cell.
    std::uint16_t max_value;
    std::size_t cell_bytes;
    // One entry per byte of a cell, the low byte first.
    ByteInstructions bytes[2];
};

// 16-bit words, each read and written as its low and its high byte.
constexpr MemoryMap PROGRAM_MAP = {0xFFFF, 2, {{0x20, 0x40}, {0x28, 0x48}}};
// Bytes.
constexpr MemoryMap EEPROM_MAP = {0xFF, 1, {{0xA0, 0xC0}, {}}};

// A memory image holds one word per program word or EEPROM byte of the largest part: every word
// address that the two address bytes of an instruction can carry.
constexpr std::size_t MEM_IMAGE_WORDS = 65536;

}  // namespace lptprog
