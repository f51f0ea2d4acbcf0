// The target's non-volatile contents: program memory, EEPROM and lock bits.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace lptprog::sim {

constexpr std::size_t FLASH_WORDS = 4096;
constexpr std::size_t EEPROM_BYTES = 512;

// Lock bits as stored here: a set bit means the lock bit is programmed (0 on the silicon).
constexpr std::uint8_t LOCK_LB1 = 0x01;
constexpr std::uint8_t LOCK_LB2 = 0x02;

struct Chip {
    // An erased cell reads all ones; a new chip has no lock bit programmed.
    std::array<std::uint16_t, FLASH_WORDS> flash = filled<std::uint16_t, FLASH_WORDS>(0xFFFF);
    std::array<std::uint8_t, EEPROM_BYTES> eeprom = filled<std::uint8_t, EEPROM_BYTES>(0xFF);
    std::uint8_t lock_bits = 0;

    bool operator==(const Chip& other) const
    {
        return flash == other.flash && eeprom == other.eeprom && lock_bits == other.lock_bits;
    }
    bool operator!=(const Chip& other) const { return !(*this == other); }

private:
    template <typename T, std::size_t N>
    static std::array<T, N> filled(T value)
    {
        std::array<T, N> cells{};
        cells.fill(value);
        return cells;
    }
};

}  // namespace lptprog::sim
