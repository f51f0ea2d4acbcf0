// The AT90S parts' instructions: every flash and EEPROM byte is written on its own and takes a
// self-timed write cycle, and a chip erase lasts until RESET is released.
#pragma once

#include <cstdint>

#include "sim/chip.h"
#include "sim/faults.h"
#include "sim/instruction_set.h"

namespace bench {

class ByteModeInstructions {
public:
    // The fourth byte of the instruction whose first three bytes are in at `now`: the data of a
    // read, else the echo of the third byte.
    std::uint8_t answer(const Chip& chip, const Instruction& instruction, std::uint64_t now) const;

    // Carries out the instruction, whose last bit came in at `now`.
    void execute(Chip& chip, const TargetFaults& faults, const Instruction& instruction,
                 std::uint64_t now);

    // Programming mode entered again: a chip erase cycle is over.
    void restart() { erased_ = false; }

private:
    // The one cell that may be in its write cycle.
    enum class Cell { NONE, FLASH_LOW, FLASH_HIGH, EEPROM, FUSES };

    std::uint8_t lock_and_fuse_answer(const Chip& chip, const Instruction& instruction,
                                      std::uint64_t now) const;
    void write_lock_or_fuse(Chip& chip, const Instruction& instruction, std::uint64_t now);
    // Starts a write cycle unless one runs; false when the write is to be ignored.
    bool start_write(Cell cell, std::uint16_t address, std::uint32_t duration, std::uint64_t now);
    bool writing(Cell cell, std::uint16_t address, std::uint64_t now) const;

    // After a chip erase every instruction only echoes, until RESET is released.
    bool erased_ = false;
    Cell write_cell_ = Cell::NONE;
    std::uint16_t write_address_ = 0;
    std::uint64_t write_start_ = 0;
    std::uint64_t write_end_ = 0;
};

}  // namespace bench
