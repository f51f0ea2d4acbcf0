#include "sim/target.h"

namespace lptprog::sim {
namespace {

constexpr std::uint8_t PROGRAMMING_ENABLE_1 = 0xAC;
constexpr std::uint8_t PROGRAMMING_ENABLE_2 = 0x53;

constexpr std::uint8_t READ_FLASH_LOW = 0x20;
constexpr std::uint8_t READ_FLASH_HIGH = 0x28;
constexpr std::uint8_t WRITE_FLASH_LOW = 0x40;
constexpr std::uint8_t WRITE_FLASH_HIGH = 0x48;
constexpr std::uint8_t READ_EEPROM = 0xA0;
constexpr std::uint8_t WRITE_EEPROM = 0xC0;
constexpr std::uint8_t READ_DEVICE_CODE = 0x30;
// Chip erase and lock bits share the first byte; the second byte's top three bits tell them apart.
constexpr std::uint8_t ERASE_OR_LOCK = 0xAC;
constexpr std::uint8_t SELECT_MASK = 0xE0;
constexpr std::uint8_t CHIP_ERASE = 0x80;  // 100x xxxx
constexpr std::uint8_t WRITE_LOCK = 0xE0;  // 111x x21x
constexpr std::uint8_t LOCK_WRITE_LB1 = 0x02;
constexpr std::uint8_t LOCK_WRITE_LB2 = 0x04;

// Vendor, memory size and part: the device codes at index 0, 1 and 2.
constexpr std::array<std::uint8_t, 3> DEVICE_CODES = {0x1E, 0x93, 0x01};
// Only two address bits are decoded; index 3 holds no code and reads as an unprogrammed cell.
constexpr std::uint8_t NO_DEVICE_CODE = 0xFF;

// The polling answers while a cell is being written: the complement of bit 7 of an erased cell
// for flash, all ones for EEPROM.
constexpr std::uint8_t FLASH_BUSY_VALUE = 0x7F;
constexpr std::uint8_t EEPROM_BUSY_VALUE = 0xFF;

constexpr std::uint8_t LOCK_BOTH = LOCK_LB1 | LOCK_LB2;

}  // namespace

Target::Target(const Chip& chip, const TargetFaults& faults)
    : chip_(chip), faults_(faults), first_bit_((9 - faults.sync_attempt) % 8)
{
    restart_framing();
}

void Target::reset_edge(bool high)
{
    if (high) {
        mode_ = Mode::RUNNING;
        return;
    }
    // RESET falling: the device forgets any earlier mode and waits for the handshake again.
    mode_ = Mode::WAITING;
    restart_framing();
}

// Out of step by k bits, the device completes its bytes k bits early; every extra SCK pulse of
// the programmer then moves the framing by one bit, so attempt 9 - k is the first in step.
void Target::restart_framing()
{
    bit_count_ = first_bit_;
    input_ = 0;
    output_ = 0;
    byte_done_ = false;
    after_ac_ = false;
    byte_index_ = 0;
}

// MOSI is sampled on the rising edge; a byte is complete with its eighth rising edge.
void Target::sck_rising(bool mosi, std::uint64_t now)
{
    if (mode_ == Mode::RUNNING) return;
    input_ = static_cast<std::uint8_t>((input_ << 1) | (mosi ? 1 : 0));
    if (++bit_count_ < 8) return;
    bit_count_ = 0;
    next_output_ = take_byte(input_, now);
    byte_done_ = true;
}

// MISO changes on the falling edge: the next bit of the output byte, or the first bit of the next
// answer once a byte is complete, so that it is valid before the next byte's first rising edge.
void Target::sck_falling()
{
    if (mode_ == Mode::RUNNING) return;
    if (byte_done_) {
        output_ = next_output_;
        byte_done_ = false;
    } else {
        output_ = static_cast<std::uint8_t>(output_ << 1);
    }
}

// Returns the byte that goes out while the next byte comes in.
std::uint8_t Target::take_byte(std::uint8_t received, std::uint64_t now)
{
    if (mode_ == Mode::WAITING) {
        if (after_ac_ && received == PROGRAMMING_ENABLE_2) {
            // The handshake bytes are the first two of the programming-enable instruction.
            mode_ = Mode::PROGRAMMING;
            instruction_[0] = PROGRAMMING_ENABLE_1;
            instruction_[1] = PROGRAMMING_ENABLE_2;
            byte_index_ = 2;
            return PROGRAMMING_ENABLE_2;
        }
        after_ac_ = received == PROGRAMMING_ENABLE_1;
        return after_ac_ ? PROGRAMMING_ENABLE_1 : 0x00;
    }
    // In programming mode every byte is echoed one byte late.
    instruction_[byte_index_++] = received;
    std::uint8_t answer = received;
    if (mode_ == Mode::PROGRAMMING) {
        // What a read answers is fixed once its third byte is in.
        if (byte_index_ == 3) answer = read_answer(now);
        // Instructions take effect with their last bit.
        if (byte_index_ == 4) execute(now);
    }
    if (byte_index_ == 4) byte_index_ = 0;
    return answer;
}

std::uint8_t Target::read_answer(std::uint64_t now) const
{
    const std::uint8_t echo = instruction_[2];
    // With both lock bits programmed nothing can be read back: the fourth byte echoes too.
    if ((chip_.lock_bits & LOCK_BOTH) == LOCK_BOTH) return echo;
    switch (instruction_[0]) {
        case READ_FLASH_LOW:
        case READ_FLASH_HIGH: {
            const bool high = instruction_[0] == READ_FLASH_HIGH;
            const std::uint16_t address = flash_address();
            if (writing(high ? Cell::FLASH_HIGH : Cell::FLASH_LOW, address, now)) {
                return FLASH_BUSY_VALUE;
            }
            const std::uint16_t word = chip_.flash[address];
            return static_cast<std::uint8_t>(high ? word >> 8 : word & 0xFF);
        }
        case READ_EEPROM: {
            const std::uint16_t address = eeprom_address();
            return writing(Cell::EEPROM, address, now) ? EEPROM_BUSY_VALUE : chip_.eeprom[address];
        }
        case READ_DEVICE_CODE: {
            const std::size_t index = instruction_[2] & 0x03;
            return index < DEVICE_CODES.size() ? DEVICE_CODES[index] : NO_DEVICE_CODE;
        }
        default:
            return echo;
    }
}

void Target::execute(std::uint64_t now)
{
    switch (instruction_[0]) {
        case WRITE_FLASH_LOW:
        case WRITE_FLASH_HIGH: {
            const bool high = instruction_[0] == WRITE_FLASH_HIGH;
            const std::uint16_t address = flash_address();
            if (!start_write(high ? Cell::FLASH_HIGH : Cell::FLASH_LOW, address, now)) return;
            if (faults_.stuck_flash[address]) return;
            // Programming only clears bits; only a chip erase sets them again.
            const std::uint16_t keep =
                high ? static_cast<std::uint16_t>(instruction_[3] << 8 | 0x00FF)
                     : 0xFF00 | instruction_[3];
            chip_.flash[address] &= keep;
            return;
        }
        case WRITE_EEPROM: {
            const std::uint16_t address = eeprom_address();
            if (!start_write(Cell::EEPROM, address, now)) return;
            // An EEPROM write erases the byte first, so it takes any value.
            if (!faults_.stuck_eeprom[address]) chip_.eeprom[address] = instruction_[3];
            return;
        }
        case ERASE_OR_LOCK:
            if ((instruction_[1] & SELECT_MASK) == CHIP_ERASE) {
                for (std::size_t word = 0; word < FLASH_WORDS; ++word) {
                    if (!faults_.stuck_flash[word]) chip_.flash[word] = 0xFFFF;
                }
                for (std::size_t byte = 0; byte < EEPROM_BYTES; ++byte) {
                    if (!faults_.stuck_eeprom[byte]) chip_.eeprom[byte] = 0xFF;
                }
                chip_.lock_bits = 0;
                // The erase cycle ends only when RESET is released.
                mode_ = Mode::ERASED;
            } else if ((instruction_[1] & SELECT_MASK) == WRITE_LOCK) {
                // A 0 programs the lock bit; nothing but a chip erase clears it again.
                if ((instruction_[1] & LOCK_WRITE_LB1) == 0) chip_.lock_bits |= LOCK_LB1;
                if ((instruction_[1] & LOCK_WRITE_LB2) == 0) chip_.lock_bits |= LOCK_LB2;
            }
            return;
        default:
            return;
    }
}

// Writes are refused while LB1 is programmed (LB2 alone is no protection mode of this part) and
// while any write cycle runs.
bool Target::start_write(Cell cell, std::uint16_t address, std::uint64_t now)
{
    if ((chip_.lock_bits & LOCK_LB1) != 0 || now < write_end_) return false;
    write_cell_ = cell;
    write_address_ = address;
    write_end_ = now + WRITE_CYCLE_ACCESSES;
    return true;
}

bool Target::writing(Cell cell, std::uint16_t address, std::uint64_t now) const
{
    return now < write_end_ && write_cell_ == cell && write_address_ == address;
}

std::uint16_t Target::flash_address() const
{
    return static_cast<std::uint16_t>((instruction_[1] & 0x0F) << 8 | instruction_[2]);
}

std::uint16_t Target::eeprom_address() const
{
    return static_cast<std::uint16_t>((instruction_[1] & 0x01) << 8 | instruction_[2]);
}

}  // namespace lptprog::sim
