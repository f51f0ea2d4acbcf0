#include "sim/page_mode.h"

#include "sim/fuses.h"

namespace bench {
namespace {

// 0xF0 answers bit 0 = 1 while busy; the other bits are not documented, so they are ones here,
// and a programmer that looks at more than bit 0 fails.
constexpr std::uint8_t POLL_BUSY = 0xFF;
constexpr std::uint8_t POLL_READY = 0xFE;

// Fuse write second bytes: 1010 0000 low, 1010 1000 high, 1010 0100 extended.
constexpr std::uint8_t WRITE_FUSE_LOW = 0xA0;
constexpr std::uint8_t WRITE_FUSE_HIGH = 0xA8;
constexpr std::uint8_t WRITE_FUSE_EXTENDED = 0xA4;

bool has_byte(const Chip& chip, std::size_t byte)
{
    return chip.part().fuses.bytes[byte].bits != 0;
}

std::optional<std::uint8_t> fuse(const Chip& chip, std::size_t byte)
{
    if (!has_byte(chip, byte)) return std::nullopt;
    return chip.fuses[byte];
}

}  // namespace

PageModeInstructions::PageModeInstructions()
{
    restart();
}

void PageModeInstructions::restart()
{
    flash_page_.fill(0xFFFF);
    low_loaded_.reset();
    eeprom_page_.fill(0xFF);
    eeprom_loaded_.reset();
}

std::optional<std::uint8_t> PageModeInstructions::read(const Chip& chip,
                                                       const Instruction& instruction)
{
    const Part& part = chip.part();
    switch (instruction[0]) {
        case READ_FLASH_LOW:
        case READ_FLASH_HIGH:
            if (reads_locked(chip)) return std::nullopt;
            return flash_byte(chip, instruction);
        case READ_EEPROM:
            if (reads_locked(chip)) return std::nullopt;
            return chip.eeprom[eeprom_address(part, instruction)];
        case READ_DEVICE_CODE:
            // Readable even when locked.
            return device_code(part, instruction);
        case READ_CALIBRATION: {
            const std::size_t index = instruction[2] & 0x03;
            return index < part.calibration.count ? chip.calibration[index] : 0xFF;
        }
        case READ_LOCK_BITS:
            if (instruction[1] == 0x00) return lock_byte(chip);
            if (instruction[1] == SELECT_HIGH_OR_EXTENDED) return fuse(chip, FUSE_HIGH);
            return std::nullopt;
        case READ_FUSE_BITS:
            if (instruction[1] == 0x00) return fuse(chip, FUSE_LOW);
            if (instruction[1] == SELECT_HIGH_OR_EXTENDED) return fuse(chip, FUSE_EXTENDED);
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

std::uint8_t PageModeInstructions::answer(const Chip& chip, const Instruction& instruction,
                                          std::uint64_t now) const
{
    const Protocol& protocol = chip.part().protocol;
    if (instruction[0] == POLL_READY_BUSY && protocol.ready_busy_poll) {
        return busy(now) ? POLL_BUSY : POLL_READY;
    }
    const std::optional<std::uint8_t> value = read(chip, instruction);
    if (!value) return instruction[2];
    if (!busy(now)) return *value;
    // Data polling: the memory being written reads the documented value.
    if (protocol.busy.documented) {
        const bool flash = instruction[0] == READ_FLASH_LOW || instruction[0] == READ_FLASH_HIGH;
        if (operation_ == Operation::FLASH_PAGE && flash) return protocol.busy.flash;
        if (operation_ == Operation::EEPROM && instruction[0] == READ_EEPROM) {
            return protocol.busy.eeprom_writing;
        }
    }
    // No documented value: the complement never passes for the cell's contents.
    return static_cast<std::uint8_t>(~*value);
}

void PageModeInstructions::execute(Chip& chip, const TargetFaults& faults,
                                   const Instruction& instruction, std::uint64_t now)
{
    // While busy the part takes no instruction but the poll.
    if (busy(now)) return;
    const Part& part = chip.part();
    switch (instruction[0]) {
        case WRITE_FLASH_LOW:
        case WRITE_FLASH_HIGH: {
            // Only the offset bits of the address count: the page is chosen by the commit.
            const std::size_t offset = instruction[2] & (part.page_words - 1);
            std::uint16_t& word = flash_page_[offset];
            if (!high_byte(instruction)) {
                word = static_cast<std::uint16_t>((word & 0xFF00) | instruction[3]);
                low_loaded_.set(offset);
            } else if (low_loaded_[offset]) {
                // The datasheets require the low byte of a word first; a high byte that comes
                // before it is not taken, and the word keeps what the buffer held.
                word = static_cast<std::uint16_t>(instruction[3] << 8 | (word & 0x00FF));
            }
            return;
        }
        case WRITE_FLASH_PAGE:
            write_flash_page(chip, faults, instruction, now);
            return;
        case WRITE_EEPROM: {
            if (writes_locked(chip)) return;
            const std::uint16_t address = eeprom_address(part, instruction);
            // An EEPROM write erases the byte first, so it takes any value.
            if (!faults.stuck_eeprom[address]) chip.eeprom[address] = instruction[3];
            start(Operation::EEPROM, faults.write_cycle(part.times.eeprom), now);
            return;
        }
        case LOAD_EEPROM_PAGE: {
            if (part.eeprom_page_bytes == 0) return;
            const std::size_t offset = instruction[2] & (part.eeprom_page_bytes - 1);
            eeprom_page_[offset] = instruction[3];
            eeprom_loaded_.set(offset);
            return;
        }
        case WRITE_EEPROM_PAGE:
            write_eeprom_page(chip, faults, instruction, now);
            return;
        case ERASE_LOCK_FUSE:
            erase_lock_fuse(chip, faults, instruction, now);
            return;
        default:
            return;
    }
}

// Every word of the page becomes old AND buffer: programming only clears bits.
void PageModeInstructions::write_flash_page(Chip& chip, const TargetFaults& faults,
                                            const Instruction& instruction, std::uint64_t now)
{
    if (writes_locked(chip)) return;
    const Part& part = chip.part();
    const std::size_t first = flash_address(part, instruction) & ~(part.page_words - 1);
    for (std::size_t offset = 0; offset < part.page_words; ++offset) {
        if (!faults.stuck_flash[first + offset]) chip.flash[first + offset] &= flash_page_[offset];
    }
    flash_page_.fill(0xFFFF);
    low_loaded_.reset();
    start(Operation::FLASH_PAGE, faults.write_cycle(part.times.flash), now);
}

// Only the bytes loaded are written; the others of the page keep their values.
void PageModeInstructions::write_eeprom_page(Chip& chip, const TargetFaults& faults,
                                             const Instruction& instruction, std::uint64_t now)
{
    const Part& part = chip.part();
    if (part.eeprom_page_bytes == 0 || writes_locked(chip)) return;
    const std::size_t first = eeprom_address(part, instruction) & ~(part.eeprom_page_bytes - 1);
    for (std::size_t offset = 0; offset < part.eeprom_page_bytes; ++offset) {
        if (eeprom_loaded_[offset] && !faults.stuck_eeprom[first + offset]) {
            chip.eeprom[first + offset] = eeprom_page_[offset];
        }
    }
    eeprom_loaded_.reset();
    start(Operation::EEPROM, faults.write_cycle(part.times.eeprom), now);
}

void PageModeInstructions::erase_lock_fuse(Chip& chip, const TargetFaults& faults,
                                           const Instruction& instruction, std::uint64_t now)
{
    const Part& part = chip.part();
    const std::uint8_t select = instruction[1];
    if ((select & SELECT_MASK) == CHIP_ERASE) {
        erase_chip(chip, faults, fuse_programmed(chip, part.fuses.eesave));
        start(Operation::OTHER, part.times.erase, now);
        return;
    }
    if ((select & SELECT_MASK) == WRITE_LOCK) {
        program_lock_bits(chip, instruction[3]);
        start(Operation::OTHER, part.times.fuse, now);
        return;
    }
    std::size_t byte = 0;
    if (select == WRITE_FUSE_LOW) {
        byte = FUSE_LOW;
    } else if (select == WRITE_FUSE_HIGH) {
        byte = FUSE_HIGH;
    } else if (select == WRITE_FUSE_EXTENDED) {
        byte = FUSE_EXTENDED;
    } else {
        return;
    }
    // LB1 locks the fuses too.
    if (!has_byte(chip, byte) || writes_locked(chip)) return;
    write_fuse_byte(chip, byte, instruction[3]);
    start(Operation::OTHER, part.times.fuse, now);
}

void PageModeInstructions::start(Operation operation, std::uint32_t duration, std::uint64_t now)
{
    operation_ = operation;
    busy_end_ = now + duration;
}

}  // namespace bench
