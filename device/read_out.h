// Reading program memory and EEPROM back: into the memory image, or as a listing on the console.
#pragma once

#include <cstdint>

namespace lptprog {

// Highest word address of program memory and byte address of EEPROM.
constexpr std::uint16_t PROGRAM_LAST_ADDRESS = 4095;
constexpr std::uint16_t EEPROM_LAST_ADDRESS = 511;

// Each takes an inclusive range read in ascending order, 0 <= start <= end <= the memory's last
// address, and needs the chip in programming mode. Nothing read is verified.

// Sets the image range to start...end, then reads each word into mem_image.
void read_program_memory(std::int16_t start, std::int16_t end);
// Sets the image range to start...end, then reads each byte into the low half of mem_image.
void read_eeprom_memory(std::int16_t start, std::int16_t end);
// Reads each word into mem_image (leaving the image range alone), then lists them.
void list_program_memory(std::int16_t start, std::int16_t end);
// Reads and lists each byte, leaving mem_image and the image range alone.
void list_eeprom_memory(std::int16_t start, std::int16_t end);

}  // namespace lptprog
