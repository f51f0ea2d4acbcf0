// The target device behind the cable: its serial programming interface and memories, driven one
// line edge at a time.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>

#include "sim/chip.h"

namespace lptprog::sim {

// A write cycle lasts 4 ms, one simulated microsecond per port access.
constexpr std::uint64_t WRITE_CYCLE_ACCESSES = 4000;

// Defects the target can be built with.
struct TargetFaults {
    // The programming-enable attempt (1 to 8) after a RESET falling edge that first succeeds.
    int sync_attempt = 1;
    std::bitset<FLASH_WORDS> stuck_flash;
    std::bitset<EEPROM_BYTES> stuck_eeprom;
};

class Target {
public:
    // Powers up with RESET held low, as the data register of the PC starts at 0.
    Target(const Chip& chip, const TargetFaults& faults);

    // Each call is one edge: the caller only reports lines that changed. `now` is the simulated
    // time of the port access that made the edge.
    void reset_edge(bool high);
    void sck_rising(bool mosi, std::uint64_t now);
    void sck_falling();

    // The level the target drives on MISO.
    bool miso() const { return mode_ == Mode::RUNNING || (output_ & 0x80) != 0; }

    const Chip& chip() const { return chip_; }
    Chip& chip() { return chip_; }

private:
    enum class Mode {
        RUNNING,      // RESET high: the serial interface is off
        WAITING,      // in reset, waiting for the programming-enable handshake
        PROGRAMMING,  // taking four-byte instructions
        ERASED,       // after a chip erase: only echoes until RESET goes high
    };
    // The one byte that may be in its write cycle.
    enum class Cell { NONE, FLASH_LOW, FLASH_HIGH, EEPROM };

    void restart_framing();
    std::uint8_t take_byte(std::uint8_t received, std::uint64_t now);
    std::uint8_t read_answer(std::uint64_t now) const;
    void execute(std::uint64_t now);
    // Starts a write cycle unless writes are refused; false when the write is to be ignored.
    bool start_write(Cell cell, std::uint16_t address, std::uint64_t now);
    bool writing(Cell cell, std::uint16_t address, std::uint64_t now) const;
    std::uint16_t flash_address() const;
    std::uint16_t eeprom_address() const;

    Chip chip_;
    const TargetFaults faults_;
    // Where the bit counter starts after a restart, so that the sync fault's attempt succeeds.
    const int first_bit_;

    Mode mode_ = Mode::WAITING;
    int bit_count_ = 0;
    std::uint8_t input_ = 0;
    std::uint8_t output_ = 0;
    std::uint8_t next_output_ = 0;
    bool byte_done_ = false;
    bool after_ac_ = false;
    std::array<std::uint8_t, 4> instruction_{};
    int byte_index_ = 0;

    Cell write_cell_ = Cell::NONE;
    std::uint16_t write_address_ = 0;
    std::uint64_t write_end_ = 0;
};

}  // namespace lptprog::sim
