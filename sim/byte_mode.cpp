#include "sim/byte_mode.h"

#include "sim/fuses.h"

namespace bench {
namespace {

// The lock-bit write of every AT90S: 111x x21x, a 0 in bit 1 programs LB1, in bit 2 LB2.
constexpr std::uint8_t LOCK_WRITE_LB1 = 0x02;
constexpr std::uint8_t LOCK_WRITE_LB2 = 0x04;
// AT90S8535: 1011 111F writes FSTRT, its only fuse that serial programming reaches.
constexpr std::uint8_t WRITE_FSTRT_MASK = 0xFE;
constexpr std::uint8_t WRITE_FSTRT = 0xBE;
// AT90S8535: 0x58 answers 12Sx xxxF, LB1 and LB2 beside the fuses.
constexpr std::uint8_t AT90S8535_LB1 = 0x80;
constexpr std::uint8_t AT90S8535_LB2 = 0x40;
constexpr std::uint8_t AT90S8535_FUSE_BITS = 0x3F;
// AT90S4433: 0x58 answers xxxx x21x.
constexpr std::uint8_t AT90S4433_LB1 = 0x02;
constexpr std::uint8_t AT90S4433_LB2 = 0x04;

bool programmed(const Chip& chip, std::uint8_t lock_bit)
{
    return (chip.lock_bits & lock_bit) != 0;
}

}  // namespace

std::uint8_t ByteModeInstructions::answer(const Chip& chip, const Instruction& instruction,
                                          std::uint64_t now) const
{
    const std::uint8_t echo = instruction[2];
    if (erased_) return echo;
    const Part& part = chip.part();
    switch (instruction[0]) {
        case READ_FLASH_LOW:
        case READ_FLASH_HIGH: {
            // With both lock bits programmed nothing can be read back: the fourth byte echoes.
            if (reads_locked(chip)) return echo;
            const Cell cell = high_byte(instruction) ? Cell::FLASH_HIGH : Cell::FLASH_LOW;
            if (writing(cell, flash_address(part, instruction), now)) {
                return part.protocol.busy.flash;
            }
            return flash_byte(chip, instruction);
        }
        case READ_EEPROM: {
            if (reads_locked(chip)) return echo;
            const std::uint16_t address = eeprom_address(part, instruction);
            if (writing(Cell::EEPROM, address, now)) {
                // The cycle erases the byte first, then writes it.
                const bool erasing = now - write_start_ < (write_end_ - write_start_) / 2;
                return erasing ? part.protocol.busy.eeprom_erasing
                               : part.protocol.busy.eeprom_writing;
            }
            return chip.eeprom[address];
        }
        case READ_DEVICE_CODE:
            return reads_locked(chip) ? echo : device_code(part, instruction);
        case READ_LOCK_BITS:
        case READ_FUSE_BITS:
            return lock_and_fuse_answer(chip, instruction, now);
        default:
            return echo;
    }
}

// Readable in every lock mode: only memory and device codes are read-protected.
std::uint8_t ByteModeInstructions::lock_and_fuse_answer(const Chip& chip,
                                                        const Instruction& instruction,
                                                        std::uint64_t now) const
{
    std::uint8_t value = 0;
    switch (chip.part().protocol.instructions) {
        case InstructionSet::AT90S8535:
            if (instruction[0] != READ_LOCK_BITS) return instruction[2];
            value = static_cast<std::uint8_t>((chip.fuses[FUSE_LOW] & AT90S8535_FUSE_BITS) |
                                              (programmed(chip, LOCK_LB1) ? 0 : AT90S8535_LB1) |
                                              (programmed(chip, LOCK_LB2) ? 0 : AT90S8535_LB2));
            break;
        case InstructionSet::AT90S4433:
            if (instruction[0] == READ_LOCK_BITS) {
                return static_cast<std::uint8_t>(
                    ~((programmed(chip, LOCK_LB1) ? AT90S4433_LB1 : 0) |
                      (programmed(chip, LOCK_LB2) ? AT90S4433_LB2 : 0)));
            }
            value = chip.fuses[FUSE_LOW];
            break;
        default:
            return instruction[2];
    }
    // Fuses in their write cycle have no documented value: the complement never passes for one.
    return writing(Cell::FUSES, 0, now) ? static_cast<std::uint8_t>(~value) : value;
}

void ByteModeInstructions::execute(Chip& chip, const TargetFaults& faults,
                                   const Instruction& instruction, std::uint64_t now)
{
    if (erased_) return;
    const Part& part = chip.part();
    switch (instruction[0]) {
        case WRITE_FLASH_LOW:
        case WRITE_FLASH_HIGH: {
            const bool high = high_byte(instruction);
            const std::uint16_t address = flash_address(part, instruction);
            // A write refused by LB1 starts no write cycle.
            if (writes_locked(chip) ||
                !start_write(high ? Cell::FLASH_HIGH : Cell::FLASH_LOW, address,
                             faults.write_cycle(part.times.flash), now)) {
                return;
            }
            if (faults.stuck_flash[address]) return;
            // Programming only clears bits; only a chip erase sets them again.
            const std::uint16_t keep =
                high ? static_cast<std::uint16_t>(instruction[3] << 8 | 0x00FF)
                     : 0xFF00 | instruction[3];
            chip.flash[address] &= keep;
            return;
        }
        case WRITE_EEPROM: {
            const std::uint16_t address = eeprom_address(part, instruction);
            if (writes_locked(chip) ||
                !start_write(Cell::EEPROM, address, faults.write_cycle(part.times.eeprom), now)) {
                return;
            }
            // An EEPROM write erases the byte first, so it takes any value.
            if (!faults.stuck_eeprom[address]) chip.eeprom[address] = instruction[3];
            return;
        }
        case ERASE_LOCK_FUSE:
            if ((instruction[1] & SELECT_MASK) == CHIP_ERASE) {
                erase_chip(chip, faults, false);
                // The erase cycle ends only when RESET is released.
                erased_ = true;
            } else {
                write_lock_or_fuse(chip, instruction, now);
            }
            return;
        default:
            return;
    }
}

// Lock bits are not a write cycle: they take effect at once, whatever runs. Fuses are written
// like a memory byte.
void ByteModeInstructions::write_lock_or_fuse(Chip& chip, const Instruction& instruction,
                                              std::uint64_t now)
{
    const std::uint8_t select = instruction[1];
    if ((select & SELECT_MASK) == WRITE_LOCK) {
        // Nothing but a chip erase clears a lock bit again.
        if ((select & LOCK_WRITE_LB1) == 0) chip.lock_bits |= LOCK_LB1;
        if ((select & LOCK_WRITE_LB2) == 0) chip.lock_bits |= LOCK_LB2;
        return;
    }
    switch (chip.part().protocol.instructions) {
        case InstructionSet::AT90S8535:
            if ((select & WRITE_FSTRT_MASK) != WRITE_FSTRT) return;
            break;
        case InstructionSet::AT90S4433:
            // 101i iiii: BODLEVEL, BODEN and CKSEL2..0 in the low five bits.
            if ((select & SELECT_MASK) != WRITE_FUSE) return;
            break;
        default:
            return;
    }
    if (!start_write(Cell::FUSES, 0, chip.part().times.fuse, now)) return;
    write_fuse_byte(chip, FUSE_LOW, select);
}

bool ByteModeInstructions::start_write(Cell cell, std::uint16_t address, std::uint32_t duration,
                                       std::uint64_t now)
{
    // Write instructions that arrive during a write cycle are ignored.
    if (now < write_end_) return false;
    write_cell_ = cell;
    write_address_ = address;
    write_start_ = now;
    write_end_ = now + duration;
    return true;
}

bool ByteModeInstructions::writing(Cell cell, std::uint16_t address, std::uint64_t now) const
{
    return now < write_end_ && write_cell_ == cell && write_address_ == address;
}

}  // namespace bench
