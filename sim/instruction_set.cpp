#include "sim/instruction_set.h"

namespace bench {
namespace {

constexpr std::uint8_t NO_DEVICE_CODE = 0xFF;
constexpr std::uint8_t LOCK_BOTH = LOCK_LB1 | LOCK_LB2;

std::uint16_t address(const Instruction& instruction, std::uint32_t size)
{
    return static_cast<std::uint16_t>((instruction[1] << 8 | instruction[2]) & (size - 1));
}

}  // namespace

std::uint16_t flash_address(const Part& part, const Instruction& instruction)
{
    return address(instruction, part.flash_words);
}

std::uint16_t eeprom_address(const Part& part, const Instruction& instruction)
{
    return address(instruction, part.eeprom_bytes);
}

// The H bit of 0010 H000 and 0100 H000.
bool high_byte(const Instruction& instruction)
{
    return (instruction[0] & 0x08) != 0;
}

std::uint8_t flash_byte(const Chip& chip, const Instruction& instruction)
{
    const std::uint16_t word = chip.flash[flash_address(chip.part(), instruction)];
    return static_cast<std::uint8_t>(high_byte(instruction) ? word >> 8 : word & 0xFF);
}

std::uint8_t device_code(const Part& part, const Instruction& instruction)
{
    const std::size_t index = instruction[2] & 0x03;
    return index < part.signature.size() ? part.signature[index] : NO_DEVICE_CODE;
}

bool writes_locked(const Chip& chip)
{
    return (chip.lock_bits & LOCK_LB1) != 0;
}

bool reads_locked(const Chip& chip)
{
    return (chip.lock_bits & LOCK_BOTH) == LOCK_BOTH;
}

void erase_chip(Chip& chip, const TargetFaults& faults, bool keep_eeprom)
{
    for (std::size_t word = 0; word < chip.flash.size(); ++word) {
        if (!faults.stuck_flash[word]) chip.flash[word] = 0xFFFF;
    }
    if (!keep_eeprom) {
        for (std::size_t byte = 0; byte < chip.eeprom.size(); ++byte) {
            if (!faults.stuck_eeprom[byte]) chip.eeprom[byte] = 0xFF;
        }
    }
    chip.lock_bits = 0;
}

}  // namespace bench
