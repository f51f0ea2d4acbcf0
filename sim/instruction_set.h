// The serial programming instructions, and what byte mode and page mode do alike with them.
#pragma once

#include <array>
#include <cstdint>

#include "sim/chip.h"
#include "sim/faults.h"
#include "sim/part.h"

namespace bench {

// The four bytes of an instruction as received.
using Instruction = std::array<std::uint8_t, 4>;

constexpr std::uint8_t PROGRAMMING_ENABLE_1 = 0xAC;
constexpr std::uint8_t PROGRAMMING_ENABLE_2 = 0x53;

constexpr std::uint8_t READ_FLASH_LOW = 0x20;
constexpr std::uint8_t READ_FLASH_HIGH = 0x28;
// Byte mode writes the byte; page mode loads it into the page buffer.
constexpr std::uint8_t WRITE_FLASH_LOW = 0x40;
constexpr std::uint8_t WRITE_FLASH_HIGH = 0x48;
constexpr std::uint8_t WRITE_FLASH_PAGE = 0x4C;
constexpr std::uint8_t READ_EEPROM = 0xA0;
constexpr std::uint8_t WRITE_EEPROM = 0xC0;
constexpr std::uint8_t LOAD_EEPROM_PAGE = 0xC1;
constexpr std::uint8_t WRITE_EEPROM_PAGE = 0xC2;
constexpr std::uint8_t READ_DEVICE_CODE = 0x30;
constexpr std::uint8_t READ_CALIBRATION = 0x38;
// 0x58 reads the lock bits (second byte 0x00) or the high fuse byte (0x08); 0x50 the low
// (0x00) or extended (0x08) fuse byte. The AT90S parts that have them ignore the second byte.
constexpr std::uint8_t READ_LOCK_BITS = 0x58;
constexpr std::uint8_t READ_FUSE_BITS = 0x50;
constexpr std::uint8_t SELECT_HIGH_OR_EXTENDED = 0x08;
constexpr std::uint8_t POLL_READY_BUSY = 0xF0;

// Chip erase, lock bits and fuses share the first byte; the second byte tells them apart.
constexpr std::uint8_t ERASE_LOCK_FUSE = 0xAC;
constexpr std::uint8_t SELECT_MASK = 0xE0;
constexpr std::uint8_t CHIP_ERASE = 0x80;  // 100x xxxx
constexpr std::uint8_t WRITE_LOCK = 0xE0;  // 111x xxxx
constexpr std::uint8_t WRITE_FUSE = 0xA0;  // 101x xxxx

// The word or byte an instruction addresses: the address bits the part has, the rest ignored.
std::uint16_t flash_address(const Part& part, const Instruction& instruction);
std::uint16_t eeprom_address(const Part& part, const Instruction& instruction);

// The low or high byte of a flash word, as the instruction selects.
bool high_byte(const Instruction& instruction);
std::uint8_t flash_byte(const Chip& chip, const Instruction& instruction);

// Device code byte at the index in the third byte; only two index bits are decoded and index 3
// holds no code, so it reads as an unprogrammed cell.
std::uint8_t device_code(const Part& part, const Instruction& instruction);

// LB1 programmed: flash and EEPROM take no write. LB1 and LB2: nor do they answer a read. LB2
// alone is no protection mode.
bool writes_locked(const Chip& chip);
bool reads_locked(const Chip& chip);

// Chip erase: flash words to 0xFFFF, EEPROM bytes to 0xFF (unless keep_eeprom), the lock bits
// cleared. Stuck cells keep their contents.
void erase_chip(Chip& chip, const TargetFaults& faults, bool keep_eeprom);

}  // namespace bench
