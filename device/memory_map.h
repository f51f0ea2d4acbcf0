// The chip's two memories as every layer works with them: how far each reaches, how large its
// cells are, and the instruction bytes that read and write them. The one place these facts live.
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
    std::uint16_t last_address;
    // The largest value of a cell.
    std::uint16_t max_value;
    // The address bits above the low byte that the memory has.
    std::uint8_t adr_hi_mask;
    std::size_t cell_bytes;
    // One entry per byte of a cell, the low byte first.
    ByteInstructions bytes[2];
};

// 4096 16-bit words, each read and written as its low and its high byte.
constexpr MemoryMap PROGRAM_MAP = {4095, 0xFFFF, 0x0F, 2, {{0x20, 0x40}, {0x28, 0x48}}};
// 512 bytes.
constexpr MemoryMap EEPROM_MAP = {511, 0xFF, 0x01, 1, {{0xA0, 0xC0}, {}}};

constexpr std::uint16_t PROGRAM_LAST_ADDRESS = PROGRAM_MAP.last_address;
constexpr std::uint16_t EEPROM_LAST_ADDRESS = EEPROM_MAP.last_address;

// A memory image holds one word per program word or EEPROM byte: the larger memory sets its size.
constexpr std::size_t MEM_IMAGE_WORDS = PROGRAM_LAST_ADDRESS + 1u;

}  // namespace lptprog
