// The ATmega and ATtiny parts' instructions: flash is loaded into a page buffer and written a
// page at a time, and every self-timed operation keeps the whole part busy.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>

#include "sim/chip.h"
#include "sim/faults.h"
#include "sim/instruction_set.h"
#include "sim/part.h"

namespace bench {

class PageModeInstructions {
public:
    PageModeInstructions();

    // The fourth byte of the instruction whose first three bytes are in at `now`: the data of a
    // read, else the echo of the third byte.
    std::uint8_t answer(const Chip& chip, const Instruction& instruction, std::uint64_t now) const;

    // Carries out the instruction, whose last bit came in at `now`. Ignored while busy.
    void execute(Chip& chip, const TargetFaults& faults, const Instruction& instruction,
                 std::uint64_t now);

    // Programming mode entered again: the page buffers hold nothing.
    void restart();

private:
    // What keeps the part busy, for the reads whose busy value the datasheet gives.
    enum class Operation { FLASH_PAGE, EEPROM, OTHER };

    // The data of a read instruction of the part, as if the part were idle; nothing for other
    // instructions and for memory reads refused by the lock bits.
    static std::optional<std::uint8_t> read(const Chip& chip, const Instruction& instruction);
    void write_flash_page(Chip& chip, const TargetFaults& faults, const Instruction& instruction,
                          std::uint64_t now);
    void write_eeprom_page(Chip& chip, const TargetFaults& faults, const Instruction& instruction,
                           std::uint64_t now);
    void erase_lock_fuse(Chip& chip, const TargetFaults& faults, const Instruction& instruction,
                         std::uint64_t now);
    void start(Operation operation, std::uint32_t duration, std::uint64_t now);
    bool busy(std::uint64_t now) const { return now < busy_end_; }

    // Words loaded by 0x40/0x48, all ones where nothing was loaded.
    std::array<std::uint16_t, MAX_PAGE_WORDS> flash_page_{};
    // Words whose low byte has been loaded since the buffer was last emptied: only those take a
    // high byte.
    std::bitset<MAX_PAGE_WORDS> low_loaded_;
    // Bytes loaded by 0xC1: only those are written.
    std::array<std::uint8_t, MAX_EEPROM_PAGE_BYTES> eeprom_page_{};
    std::bitset<MAX_EEPROM_PAGE_BYTES> eeprom_loaded_;

    Operation operation_ = Operation::OTHER;
    std::uint64_t busy_end_ = 0;
};

}  // namespace bench
