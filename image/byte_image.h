// The two device memories as Intel HEX addresses them, byte by byte, and the bytes a file gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "device/memory_map.h"
#include "device/part.h"
#include "image/memory_kind.h"

namespace lptprog {

// A memory of a part and its cells: the unit the ROM or EEP file has one line for.
struct DeviceMemory {
    // FILE_PROGRAM (ROM file) or FILE_EEPROM (EEP file).
    MemoryKind kind;
    // A flash word is two bytes, an EEPROM cell one.
    std::size_t cell_bytes;
    std::size_t cells;
    // In messages.
    const char* name;
    // The report of a comparison names the cells and writes their addresses as the ROM or EEP
    // file does.
    const char* cell_name;
    int address_digits;
    // The part whose memory it is, named by the report of a file that does not fit it unless it
    // keeps the original behaviour.
    const Part* part;

    std::size_t bytes() const { return cells * cell_bytes; }
    std::uint16_t last_address() const { return static_cast<std::uint16_t>(cells - 1); }
};

// The memory of kind on part.
DeviceMemory device_memory(MemoryKind kind, const Part& part);

// The default part's memories.
extern const DeviceMemory PROGRAM_MEMORY;
extern const DeviceMemory EEPROM_MEMORY;

// What a file beyond the memory is told: "program memory holds 8192 bytes", and " on the
// ATmega328P" after it where the part does not keep the original behaviour.
std::string memory_holds(const DeviceMemory& memory);

// avr-gcc links every memory into one address space: program memory from 0, RAM from 0x800000
// (the initial values of .data lie in program memory, where its load address points), the
// EEPROM's .eeprom section from 0x810000, then fuses, lock bits and signature from 0x820000 on.
constexpr std::uint64_t AVR_GCC_RAM_ADDRESS = 0x800000;
constexpr std::uint64_t AVR_GCC_EEPROM_ADDRESS = 0x810000;
constexpr std::uint64_t AVR_GCC_FUSE_ADDRESS = 0x820000;

// The addresses where avr-gcc links the memory, from first up to, not including, end: program
// memory below the RAM, the EEPROM up to the fuses.
struct LinkedWindow {
    std::uint64_t first;
    std::uint64_t end;
};
LinkedWindow linked_window(const DeviceMemory& memory);

// One entry per byte of the memory: the value a file gives, or nothing where it gives none.
using ByteImage = std::vector<std::optional<std::uint8_t>>;

// Every byte of the memory, none given.
ByteImage empty_image(const DeviceMemory& memory);

// The cell as the chip holds it after the file is programmed into an erased chip: a byte that
// the file does not give stays erased, 0xFF. A flash word is little-endian, as the chip stores
// it: word n = byte 2n + 256 x byte 2n+1.
std::uint16_t cell_value(const DeviceMemory& memory, const ByteImage& image, std::size_t cell);

// True when the file gives at least one byte of the cell.
bool cell_given(const DeviceMemory& memory, const ByteImage& image, std::size_t cell);

struct CellRange {
    std::size_t first;
    std::size_t last;
};

// The lowest and the highest cell of which the image gives a byte; nothing when it gives none.
std::optional<CellRange> given_cells(const DeviceMemory& memory, const ByteImage& image);

// Gives every byte of the cell from its value (the low byte first).
void set_cell(const DeviceMemory& memory, ByteImage& image, std::size_t cell, std::uint16_t value);

}  // namespace lptprog
