// The parts the bench can be, each with its silicon's own facts.
//
// The bench keeps these facts apart from whatever part table the programmer has: it is the test
// oracle, so a fact the programmer gets wrong fails on the bench instead of agreeing with itself.
// Where the datasheets leave a fact open, a row holds the bench's choice, listed in README.md.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace bench {

// Which serial instructions a part decodes beyond memory reads, writes and the device codes.
enum class InstructionSet {
    AT90S,      // byte mode; the lock bits can be written, not read; no fuse instructions
    AT90S8535,  // byte mode; 0x58 reads the lock bits, SPIEN and FSTRT; AC BE/BF writes FSTRT
    AT90S4433,  // byte mode; 0x58 reads the lock bits, 0x50 the fuses; AC 101i iiii writes them
    PAGE,       // ATmega and ATtiny: page buffer, lock byte, fuse bytes, calibration bytes
};

// What a read of a cell being written answers, where the datasheet says (data polling).
struct BusyReads {
    // False where the datasheet gives no value: the bench then answers the complement of the
    // cell, so that a programmer relying on some value fails here rather than on a chip.
    bool documented;
    std::uint8_t flash;
    // EEPROM: P1 in the first half of the write cycle (the erase), P2 in the second.
    std::uint8_t eeprom_erasing;
    std::uint8_t eeprom_writing;
};

struct Protocol {
    InstructionSet instructions;
    // Answers 0xAC and 0x53 during the programming-enable handshake (not the AT90S1200).
    bool echoes_enable;
    // Answers the ready/busy poll 0xF0.
    bool ready_busy_poll;
    BusyReads busy;
};

// Fuse bytes, by index, in the order the chip file keeps them.
constexpr std::size_t FUSE_LOW = 0;
constexpr std::size_t FUSE_HIGH = 1;
constexpr std::size_t FUSE_EXTENDED = 2;
constexpr std::size_t FUSE_BYTES = 3;

// One fuse byte as the fuse read instruction shows it: 0 = programmed.
struct FuseByte {
    // The bits that exist; the others always read 1. No bit: the part has no such byte.
    std::uint8_t bits;
    std::uint8_t factory;
};

// Where one fuse sits; a mask of 0 where the part has no such fuse.
struct FuseBit {
    std::size_t byte;
    std::uint8_t mask;
};

constexpr FuseBit NO_FUSE = {FUSE_LOW, 0};

struct FuseLayout {
    std::array<FuseByte, FUSE_BYTES> bytes;
    // The lock-byte bits the part has, a set bit for each: LB1 is bit 0, LB2 bit 1, the boot lock
    // bits 2 to 5.
    std::uint8_t lock_bits;
    // Serial programming enable: serial programming cannot change it.
    FuseBit spien;
    // Programmed: RESET is a port pin, so the chip is never again reset into programming mode.
    FuseBit rstdisbl;
    // Programmed, with no lock bit programmed: RESET is the debugWIRE line, not a reset.
    FuseBit dwen;
    // Programmed: a chip erase leaves the EEPROM as it is.
    FuseBit eesave;
};

// How long each self-timed operation keeps the part busy, in microseconds (port accesses).
struct WriteTimes {
    std::uint32_t flash;  // a byte in byte mode, a page in page mode
    std::uint32_t eeprom;
    std::uint32_t erase;  // page mode; a byte-mode erase ends when RESET is released
    std::uint32_t fuse;   // fuse bytes; in page mode the lock byte too
};

// A CKSEL value whose clock the chip makes itself (an internal oscillator, the PLL) or that
// names its frequency (the watch crystal).
struct KnownClock {
    std::uint8_t cksel;
    std::uint32_t hz;
};

constexpr std::size_t MAX_KNOWN_CLOCKS = 6;

// How the low fuse byte chooses the clock. A CKSEL value not listed runs the chip on what drives
// XTAL1 (a crystal, a resonator, an external RC or clock): the bench's own setting.
struct ClockFuses {
    // The CKSEL bits; 0 on the AT90S parts, whose fuses choose no clock.
    std::uint8_t cksel_mask;
    // CKDIV8 (0 = programmed: the clock divided by 8); 0 where the part has none.
    std::uint8_t ckdiv8_mask;
    // Unused places hold hz 0.
    std::array<KnownClock, MAX_KNOWN_CLOCKS> known;
};

constexpr std::size_t CALIBRATION_BYTES = 4;

struct Calibration {
    std::size_t count;
    // One chip's values (each chip is trimmed on its own); 0xFF past count.
    std::array<std::uint8_t, CALIBRATION_BYTES> bytes;
};

// No part has more: every address fits 16 bits.
constexpr std::uint32_t MAX_FLASH_WORDS = 65536;
constexpr std::uint32_t MAX_EEPROM_BYTES = 65536;

// The largest pages of any part: the target's page buffers hold this much.
constexpr std::size_t MAX_PAGE_WORDS = 128;
constexpr std::size_t MAX_EEPROM_PAGE_BYTES = 8;

struct Part {
    const char* name;
    // The letter variant sold under the same signature (ATmega8A for the ATmega8), or nullptr.
    const char* variant;
    std::array<std::uint8_t, 3> signature;
    // Sizes are powers of two: the address bits an instruction carries beyond them are ignored.
    std::uint32_t flash_words;
    std::uint32_t page_words;  // 0: byte mode
    std::uint32_t eeprom_bytes;
    std::uint32_t eeprom_page_bytes;  // 0: no EEPROM page instructions (0xC1, 0xC2)
    Protocol protocol;
    FuseLayout fuses;
    ClockFuses clock;
    WriteTimes times;
    Calibration calibration;

    bool page_mode() const { return page_words != 0; }
};

// The AT90S8515: the bench's part unless told otherwise.
const Part& default_part();

// The part named, by its row name or its letter variant, in any case; nullptr if none is.
const Part* find_part(const std::string& name);

// The row names, in table order, separated by ", ".
std::string part_names();

// The number of rows, and the row at index (below part_count()), in table order.
std::size_t part_count();
const Part& part_at(std::size_t index);

}  // namespace bench
