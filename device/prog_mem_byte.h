// Writing one byte of program memory or EEPROM, confirmed by reading it back (write polling).
#pragma once

#include <cstdint>

#include "device/part.h"
#include "link/link.h"
#include "process/reporter.h"

namespace lptprog {

// Memory types of a byte write: a program word is written as its low byte, then its high byte.
enum class MemoryType { MEM_FLASH_LOW, MEM_FLASH_HIGH, MEM_EEPROM };

// The one setting that tells lptprog-ee from lptprog: with SKIP_EQUAL an EEPROM byte that
// already holds the value is read and left alone instead of being written again.
enum class EepromWrite { EVERY_BYTE, SKIP_EQUAL };

// Writes the low 8 bits of value at adr_hi:adr_lo (only the address bits the part's memory has
// are sent) and confirms it the way the part allows: the ready/busy poll and one read back, or
// reading it back until it shows (for a value that a busy cell reads as, only once the write
// cycle is over). Needs the chip in programming mode. Flash this way only on a part without page
// mode. Returns the byte written, or -1 after a message on the error stream for a byte that did not
// read back in time or that the cable's failure left unconfirmed.
std::int16_t prog_mem_byte(Link& link, const Part& part, EepromWrite eeprom_write, MemoryType type,
                           std::int16_t adr_hi, std::int16_t adr_lo, std::int16_t value);

// The error line for a byte that did not read back: memory_name as "flash memory low",
// "flash memory high" or "EEPROM memory". After a failure of the cable the line says so instead
// of quoting a value that was never read.
void report_failed_write(Link& link, const char* memory_name, std::uint16_t address,
                         std::uint8_t read, std::uint8_t written);

}  // namespace lptprog
