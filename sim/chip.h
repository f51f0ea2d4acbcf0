// The target's non-volatile contents: its part, program memory, EEPROM, lock bits, fuses and
// calibration bytes.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/part.h"

namespace bench {

// The default part's sizes (the AT90S8515), which a version-1 chip file holds.
constexpr std::size_t FLASH_WORDS = 4096;
constexpr std::size_t EEPROM_BYTES = 512;

// Lock bits as stored here: a set bit means the lock bit is programmed (0 on the silicon). Bit n
// is bit n of the part's lock byte: LB1, LB2, then the boot lock bits of the parts that have them.
constexpr std::uint8_t LOCK_LB1 = 0x01;
constexpr std::uint8_t LOCK_LB2 = 0x02;

// A memory's cells, as many as the part has, indexed and filled like an array.
template <typename Cell>
class Cells {
public:
    Cells(std::size_t count, Cell value) : cells_(count, value) {}

    std::size_t size() const { return cells_.size(); }
    Cell& operator[](std::size_t index) { return cells_[index]; }
    const Cell& operator[](std::size_t index) const { return cells_[index]; }
    void fill(Cell value) { std::fill(cells_.begin(), cells_.end(), value); }

    typename std::vector<Cell>::iterator begin() { return cells_.begin(); }
    typename std::vector<Cell>::iterator end() { return cells_.end(); }
    typename std::vector<Cell>::const_iterator begin() const { return cells_.begin(); }
    typename std::vector<Cell>::const_iterator end() const { return cells_.end(); }

    bool operator==(const Cells& other) const { return cells_ == other.cells_; }
    bool operator!=(const Cells& other) const { return !(*this == other); }

private:
    std::vector<Cell> cells_;
};

struct Chip {
    // A new chip of the default part.
    Chip() : Chip(default_part()) {}

    // A new chip of part, a row of the part table: erased, no lock bit programmed, the fuses and
    // calibration bytes as shipped.
    explicit Chip(const Part& part)
        : flash(part.flash_words, 0xFFFF),
          eeprom(part.eeprom_bytes, 0xFF),
          calibration(part.calibration.bytes),
          part_(&part)
    {
        for (std::size_t i = 0; i < FUSE_BYTES; ++i) fuses[i] = part.fuses.bytes[i].factory;
    }

    const Part& part() const { return *part_; }

    Cells<std::uint16_t> flash;
    Cells<std::uint8_t> eeprom;
    std::uint8_t lock_bits = 0;
    // Low, high and extended, as the fuse reads answer them (0 = programmed); 0xFF for a byte
    // the part does not have.
    std::array<std::uint8_t, FUSE_BYTES> fuses{};
    std::array<std::uint8_t, CALIBRATION_BYTES> calibration;

    bool operator==(const Chip& other) const
    {
        return part_ == other.part_ && flash == other.flash && eeprom == other.eeprom &&
               lock_bits == other.lock_bits && fuses == other.fuses &&
               calibration == other.calibration;
    }
    bool operator!=(const Chip& other) const { return !(*this == other); }

private:
    const Part* part_;
};

}  // namespace bench
