// The parts this programmer knows: what tells one from another and how each is programmed. The
// table is data in parts.cpp; every layer that needs a part's fact asks for its row.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "device/device_codes.h"

namespace lptprog {

// How the chip's lock bits are written (and whether they can be read back).
enum class LockEncoding {
    // `0xAC 1111 1ii1 0x00 0x00`: bit 1 programs LB1, bit 2 LB2; the lock byte cannot be read.
    AT90S,
    // `0xAC 0xE0 0x00 11ii iiii`: the data byte holds every lock bit, a 0 programs one; read
    // back with `0x58 0x00 0x00`.
    LOCK_BYTE,
};

// Which fuses a part has and how their bits are laid out, as the serial interface reaches them.
// Parts of one family share their fuse bits and clock choices.
enum class FuseFamily {
    // AT90S8515, AT90S2313, AT90S1200: no fuse the serial interface can read or write.
    NONE,
    // SPIEN and FSTRT, read with the lock bits; only FSTRT can be written.
    AT90S8535,
    // One byte: SPIEN BODLEVEL BODEN CKSEL2..0.
    AT90S4433,
    // Low: BODLEVEL BODEN SUT1..0 CKSEL3..0. High: S8515C (S8535C) WDTON SPIEN CKOPT EESAVE
    // BOOTSZ1..0 BOOTRST.
    ATMEGA8515,
    // As the ATmega8515 with RSTDISBL in place of the compatibility fuse.
    ATMEGA8,
    // High: OCDEN JTAGEN SPIEN CKOPT EESAVE BOOTSZ1..0 BOOTRST.
    ATMEGA16,
    // Low: CKDIV8 CKOUT SUT1..0 CKSEL3..0. High: RSTDISBL DWEN SPIEN WDTON EESAVE BODLEVEL2..0.
    // Extended: SELFPRGEN.
    ATMEGA48,
    // As the ATmega48 with BOOTSZ1..0 BOOTRST in the extended byte.
    ATMEGA88,
    // High: RSTDISBL DWEN SPIEN WDTON EESAVE BOOTSZ1..0 BOOTRST. Extended: BODLEVEL2..0.
    ATMEGA328,
    // High: OCDEN JTAGEN SPIEN WDTON EESAVE BOOTSZ1..0 BOOTRST. Extended: BODLEVEL2..0.
    ATMEGA164P,
    // Low: SPIEN EESAVE WDTON CKDIV8 SUT1..0 CKSEL1..0. High: SELFPRGEN DWEN BODLEVEL1..0
    // RSTDISBL.
    ATTINY13,
    // The ATmega48's bytes; the clock choices include the PLL.
    ATTINY85,
    // The ATmega48's bytes and the ATtiny24/44/84's clock choices.
    ATTINY84,
    // Low: CKDIV8 CKOUT SUT1..0 CKSEL3..0. High: DWEN EESAVE SPIEN WDTON BODLEVEL2..0 RSTDISBL.
    // Extended: SELFPRGEN.
    ATTINY2313,
};

// Waits in microseconds that the datasheet gives for the chip's self-timed operations. 0 where
// the program's delay units (-x) alone have always timed the part.
struct WaitTimes {
    std::uint32_t flash_us;
    std::uint32_t eeprom_us;
    std::uint32_t erase_us;
    // Fuse and lock-bit writes.
    std::uint32_t fuse_us;
};

// Up to two values that a cell reads as while it is being written: a write of such a value
// cannot be confirmed by polling, only waited out. An unused place repeats the other value.
using BusyValues = std::array<std::uint8_t, 2>;

struct Part {
    const char* name;
    DeviceCodes signature;
    // Up to 65536 words: the sizes keep to 32 bits so that the largest part's count fits.
    std::uint32_t flash_words;
    // Words of the flash page buffer; 0 for a part that writes each flash byte on its own.
    std::uint32_t page_words;
    std::uint32_t eeprom_bytes;
    // Bytes of the EEPROM page buffer (`0xC1`/`0xC2`); 0 where only byte writes exist.
    std::uint32_t eeprom_page_bytes;
    // Answers the ready/busy poll `0xF0 0x00 0x00`: bit 0 of the answer is 1 while busy.
    bool ready_busy_poll;
    WaitTimes waits;
    // What a busy cell reads as; only used where the part is polled by value.
    BusyValues flash_busy;
    BusyValues eeprom_busy;
    LockEncoding lock;
    // Echoes 0x53 during Programming Enable; the AT90S1200 does not.
    bool echoes_enable;
    FuseFamily fuses;
    // The part the program was first made for (the AT90S8515), which a chip outside the table is
    // programmed as too: its codes line names no part, nor do the reports of a file beyond its
    // memories, and its addresses keep the 16-bit reading. Those of every other part do not.
    bool keeps_original_behaviour;

    bool page_mode() const { return page_words != 0; }
    bool eeprom_page_mode() const { return eeprom_page_bytes != 0; }
};

// The last address of the part's program memory (a word address) and of its EEPROM.
constexpr std::uint16_t last_program_address(const Part& part)
{
    return static_cast<std::uint16_t>(part.flash_words - 1);
}
constexpr std::uint16_t last_eeprom_address(const Part& part)
{
    return static_cast<std::uint16_t>(part.eeprom_bytes - 1);
}

// Whether a write of value cannot be confirmed by polling because a busy cell reads as it.
constexpr bool reads_as_busy(const BusyValues& busy, std::uint8_t value)
{
    return busy[0] == value || busy[1] == value;
}

// The part that every chip is programmed as unless it says it is another one.
const Part& default_part();

// The row whose signature is codes; nullptr for codes outside the table.
const Part* find_part(const DeviceCodes& codes);

// The row of the part named name, in any case ("atmega328p"); nullptr for a name outside the
// table.
const Part* find_part_named(const char* name);

// Every part of the table, the default first.
std::vector<const Part*> all_parts();

// The signatures of the parts that enter programming mode without echoing Programming Enable.
std::vector<DeviceCodes> codes_entering_without_echo();

// Codes that do not name a part because the chip's answer carries none: no answer (all 0x00 or
// all 0xFF), or the 00 01 02 of an AT90S whose reads are locked.
bool unreadable_codes(const DeviceCodes& codes);

// The AT90S's answer to the signature read once its lock bits forbid reading.
constexpr DeviceCodes READ_LOCKED_CODES = {0x00, 0x01, 0x02};

}  // namespace lptprog
