// Writing one byte of program memory or EEPROM, confirmed by reading it back (write polling).
#pragma once

#include <cstdint>

namespace lptprog {

// Memory types of a byte write: a program word is written as its low byte, then its high byte.
constexpr std::int16_t MEM_FLASH_LOW = 1;
constexpr std::int16_t MEM_FLASH_HIGH = 2;
constexpr std::int16_t MEM_EEPROM = 3;

// The one build setting that tells lptprog-ee from lptprog: an EEPROM byte that already holds
// the value is read and left alone instead of being written again. Fixed when the byte-writing
// unit is compiled; both programs share every other line.
extern const bool EEPROM_SKIP_EQUAL;

// Writes the low 8 bits of value at adr_hi:adr_lo (only the address bits the memory has are
// sent) and polls until the chip shows them; 0xFF and 0x7F only once the write cycle is over. Needs
// the chip in programming mode. Returns the byte written, or -1 after a message on the error stream
// for an unknown type or a byte that did not read back in time.
std::int16_t prog_mem_byte(std::int16_t type, std::int16_t adr_hi, std::int16_t adr_lo,
                           std::int16_t value);

}  // namespace lptprog
