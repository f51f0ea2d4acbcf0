// Writing EEPROM a page at a time on the parts that have the page instructions: the bytes go into
// the chip's EEPROM page buffer, one instruction commits them, and a byte of the page that was not
// loaded keeps what its cell holds.
#pragma once

#include <cstdint>

#include "device/part.h"
#include "device/prog_mem_byte.h"
#include "link/link.h"

namespace lptprog {

// Which bytes of a page go into the buffer.
enum class EepromLoad {
    EVERY_BYTE,
    // Those that are not 0xFF: the EEPROM was erased and not written since, so its cells hold
    // 0xFF already.
    SKIP_ERASED,
    // lptprog-ee's: the page is read first; a page whose bytes all hold their values is left
    // alone, and of the others only the bytes that differ are loaded.
    SKIP_EQUAL,
};

// How part's EEPROM pages are loaded: SKIP_EQUAL for lptprog-ee; SKIP_ERASED after a chip erase
// that cleared the EEPROM (link.eeprom_erased, and the chip's EESAVE fuse, read from it,
// unprogrammed); else EVERY_BYTE.
EepromLoad eeprom_load(Link& link, const Part& part, EepromWrite eeprom_write);

// Writes the low bytes of words for EEPROM addresses first to last, all within one page of part
// (its eeprom_page_bytes): loads them as load says, commits the page and waits for it (the
// ready/busy poll until give_up_ns, else the part's EEPROM wait on the port's clock), then reads
// every byte back. A page with nothing to load is not committed; one that is clears
// link.eeprom_erased. words[0] is the word for first. Returns how many bytes, from first on, read
// back as written; the first that did not is reported on the error stream as a byte write is.
std::uint32_t write_eeprom_page(Link& link, const Part& part, EepromLoad load, std::uint16_t first,
                                std::uint16_t last, const std::uint16_t* words);

}  // namespace lptprog
