#include <algorithm>
#include <cctype>
#include <iterator>

#include "sim/chip.h"
#include "sim/part.h"
#include "sim/target.h"

namespace bench {
namespace {

// Data polling as the AT90S datasheets give it: a flash byte being written reads 0x7F (8515,
// 2313) or 0xFF (4433; 8535 and 1200 alike), an EEPROM byte P1 then P2. The AT90S8515 answers
// 0xFF for its EEPROM all through the cycle.
constexpr Protocol AT90S8515_PROTOCOL = {
    InstructionSet::AT90S, true, false, {true, 0x7F, 0xFF, 0xFF}};
constexpr Protocol AT90S2313_PROTOCOL = {
    InstructionSet::AT90S, true, false, {true, 0x7F, 0x80, 0x7F}};
// The AT90S1200 sends no echo during the programming-enable handshake.
constexpr Protocol AT90S1200_PROTOCOL = {
    InstructionSet::AT90S, false, false, {true, 0xFF, 0x00, 0xFF}};
constexpr Protocol AT90S8535_PROTOCOL = {
    InstructionSet::AT90S8535, true, false, {true, 0xFF, 0x00, 0xFF}};
constexpr Protocol AT90S4433_PROTOCOL = {
    InstructionSet::AT90S4433, true, false, {true, 0xFF, 0x00, 0xFF}};
// ATmega8515, 8535, 8, 16 and 32: no ready/busy poll; a page being written reads 0xFF, an EEPROM
// byte being written 0xFF.
constexpr Protocol VALUE_POLLING = {InstructionSet::PAGE, true, false, {true, 0xFF, 0xFF, 0xFF}};
// Every other ATmega and ATtiny: the ready/busy poll, and no documented value while busy.
constexpr Protocol READY_BUSY = {InstructionSet::PAGE, true, true, {false, 0x00, 0x00, 0x00}};

constexpr FuseByte NO_BYTE = {0x00, 0xFF};
constexpr std::uint8_t LB1_LB2 = 0x03;
constexpr std::uint8_t LB1_LB2_BOOT = 0x3F;

// A fuse by the byte it sits in and its mask.
constexpr FuseBit low_fuse(std::uint8_t mask)
{
    return {FUSE_LOW, mask};
}
constexpr FuseBit high_fuse(std::uint8_t mask)
{
    return {FUSE_HIGH, mask};
}

constexpr FuseLayout AT90S_NO_FUSES = {
    {NO_BYTE, NO_BYTE, NO_BYTE}, LB1_LB2, NO_FUSE, NO_FUSE, NO_FUSE, NO_FUSE};
// The 0x58 answer's fuse bits: SPIEN bit 5, FSTRT bit 0.
constexpr FuseLayout AT90S8535_FUSES = {
    {FuseByte{0x21, 0xDF}, NO_BYTE, NO_BYTE}, LB1_LB2, low_fuse(0x20), NO_FUSE, NO_FUSE, NO_FUSE};
// SPIEN, BODLEVEL, BODEN, CKSEL2..0 in bits 5..0; shipped with CKSEL 010.
constexpr FuseLayout AT90S4433_FUSES = {
    {FuseByte{0x3F, 0xDA}, NO_BYTE, NO_BYTE}, LB1_LB2, low_fuse(0x20), NO_FUSE, NO_FUSE, NO_FUSE};
// Low: BODLEVEL BODEN SUT1..0 CKSEL3..0 (1 MHz RC). High: S8515C/S8535C WDTON SPIEN CKOPT
// EESAVE BOOTSZ1..0 BOOTRST.
constexpr FuseLayout M8515_FUSES = {{FuseByte{0xFF, 0xE1}, FuseByte{0xFF, 0xD9}, NO_BYTE},
                                    LB1_LB2_BOOT,
                                    high_fuse(0x20),
                                    NO_FUSE,
                                    NO_FUSE,
                                    high_fuse(0x08)};
// As the ATmega8515, with RSTDISBL in place of S8515C.
constexpr FuseLayout M8_FUSES = {{FuseByte{0xFF, 0xE1}, FuseByte{0xFF, 0xD9}, NO_BYTE},
                                 LB1_LB2_BOOT,
                                 high_fuse(0x20),
                                 high_fuse(0x80),
                                 NO_FUSE,
                                 high_fuse(0x08)};
// High: OCDEN JTAGEN SPIEN CKOPT EESAVE BOOTSZ1..0 BOOTRST, shipped with JTAG on.
constexpr FuseLayout M16_FUSES = {{FuseByte{0xFF, 0xE1}, FuseByte{0xFF, 0x99}, NO_BYTE},
                                  LB1_LB2_BOOT,
                                  high_fuse(0x20),
                                  NO_FUSE,
                                  NO_FUSE,
                                  high_fuse(0x08)};
// Low: CKDIV8 CKOUT SUT1..0 CKSEL3..0 (8 MHz RC divided by 8). High: RSTDISBL DWEN SPIEN WDTON
// EESAVE BODLEVEL2..0. Extended: SELFPRGEN. No boot section, so LB1 and LB2 only. The ATtiny25,
// 45, 85, 24, 44 and 84 have the same layout.
constexpr FuseLayout M48_FUSES = {
    {FuseByte{0xFF, 0x62}, FuseByte{0xFF, 0xDF}, FuseByte{0x01, 0xFF}},
    LB1_LB2,
    high_fuse(0x20),
    high_fuse(0x80),
    high_fuse(0x40),
    high_fuse(0x08)};
// As the ATmega48, with BOOTSZ1..0 BOOTRST in the extended byte and the boot lock bits.
constexpr FuseLayout M88_FUSES = {
    {FuseByte{0xFF, 0x62}, FuseByte{0xFF, 0xDF}, FuseByte{0x07, 0xF9}},
    LB1_LB2_BOOT,
    high_fuse(0x20),
    high_fuse(0x80),
    high_fuse(0x40),
    high_fuse(0x08)};
// High: RSTDISBL DWEN SPIEN WDTON EESAVE BOOTSZ1..0 BOOTRST. Extended: BODLEVEL2..0.
constexpr FuseLayout M328_FUSES = {
    {FuseByte{0xFF, 0x62}, FuseByte{0xFF, 0xD9}, FuseByte{0x07, 0xFF}},
    LB1_LB2_BOOT,
    high_fuse(0x20),
    high_fuse(0x80),
    high_fuse(0x40),
    high_fuse(0x08)};
// High: OCDEN JTAGEN SPIEN WDTON EESAVE BOOTSZ1..0 BOOTRST. Extended: BODLEVEL2..0.
constexpr FuseLayout M164P_FUSES = {
    {FuseByte{0xFF, 0x62}, FuseByte{0xFF, 0x99}, FuseByte{0x07, 0xFF}},
    LB1_LB2_BOOT,
    high_fuse(0x20),
    NO_FUSE,
    NO_FUSE,
    high_fuse(0x08)};
// Two fuse bytes. Low: SPIEN EESAVE WDTON CKDIV8 SUT1..0 CKSEL1..0 (9.6 MHz RC divided by 8).
// High: SELFPRGEN DWEN BODLEVEL1..0 RSTDISBL in bits 4..0.
constexpr FuseLayout T13_FUSES = {{FuseByte{0xFF, 0x6A}, FuseByte{0x1F, 0xFF}, NO_BYTE},
                                  LB1_LB2,
                                  low_fuse(0x80),
                                  high_fuse(0x01),
                                  high_fuse(0x08),
                                  low_fuse(0x40)};
// Low: CKDIV8 CKOUT SUT1..0 CKSEL3..0. High: DWEN EESAVE SPIEN WDTON BODLEVEL2..0 RSTDISBL.
// Extended: SELFPRGEN.
constexpr FuseLayout T2313_FUSES = {
    {FuseByte{0xFF, 0x64}, FuseByte{0xFF, 0xDF}, FuseByte{0x01, 0xFF}},
    LB1_LB2,
    high_fuse(0x20),
    high_fuse(0x01),
    high_fuse(0x80),
    high_fuse(0x40)};
// The ATtiny2313A ships with CKSEL 0010.
constexpr FuseLayout T2313A_FUSES = {
    {FuseByte{0xFF, 0x62}, FuseByte{0xFF, 0xDF}, FuseByte{0x01, 0xFF}},
    LB1_LB2,
    high_fuse(0x20),
    high_fuse(0x01),
    high_fuse(0x80),
    high_fuse(0x40)};

// The clocks the low fuse byte chooses, beyond XTAL1.
constexpr ClockFuses AT90S_CLOCK = {0x00, 0x00, {}};
// ATmega8515, 8535, 8, 16 and 32: the RC oscillator at 1, 2, 4 or 8 MHz, no divider.
constexpr ClockFuses M8_CLOCK = {
    0x0F,
    0x00,
    {{{0x1, 1'000'000}, {0x2, 2'000'000}, {0x3, 4'000'000}, {0x4, 8'000'000}, {0x9, 32'768}}}};
constexpr ClockFuses M48_CLOCK = {
    0x0F, 0x80, {{{0x2, 8'000'000}, {0x3, 128'000}, {0x4, 32'768}, {0x5, 32'768}}}};
// ATtiny25, 45 and 85: the PLL's 64 MHz divided by 4, and the ATtiny15's 1.6 MHz.
constexpr ClockFuses T85_CLOCK = {
    0x0F,
    0x80,
    {{{0x1, 16'000'000}, {0x2, 8'000'000}, {0x3, 1'600'000}, {0x4, 128'000}, {0x6, 32'768}}}};
constexpr ClockFuses T84_CLOCK = {0x0F, 0x80, {{{0x2, 8'000'000}, {0x4, 128'000}, {0x6, 32'768}}}};
// CKSEL1..0; CKDIV8 is bit 4.
constexpr ClockFuses T13_CLOCK = {
    0x03, 0x10, {{{0x1, 4'800'000}, {0x2, 9'600'000}, {0x3, 128'000}}}};
constexpr ClockFuses T2313_CLOCK = {
    0x0F, 0x80, {{{0x2, 4'000'000}, {0x4, 8'000'000}, {0x6, 128'000}}}};

// The datasheets' minimum waits, taken as the silicon's busy time; flash, EEPROM, erase, fuse.
constexpr WriteTimes AT90S_4_MS = {4000, 4000, 0, 0};
constexpr WriteTimes AT90S_9_MS = {9000, 9000, 0, 9000};
constexpr WriteTimes M8_TIMES = {4500, 9000, 9000, 4500};
constexpr WriteTimes M48_TIMES = {4500, 3600, 9000, 4500};
// A 9 ms chip erase proved too short on these parts in practice: the bench takes 45 ms.
constexpr WriteTimes M164P_TIMES = {4500, 9000, 45000, 4500};
constexpr WriteTimes M1284P_TIMES = {4500, 3600, 45000, 4500};
constexpr WriteTimes TINY_TIMES = {4500, 4000, 9000, 4500};

constexpr Calibration NO_CALIBRATION = {0, {0xFF, 0xFF, 0xFF, 0xFF}};
// For the 1, 2, 4 and 8 MHz RC oscillator.
constexpr Calibration FOUR_CALIBRATION = {4, {0xA3, 0xA7, 0xAB, 0xAF}};
constexpr Calibration ONE_CALIBRATION = {1, {0x9C, 0xFF, 0xFF, 0xFF}};
// ATtiny13: 9.6 and 4.8 MHz.
constexpr Calibration T13_CALIBRATION = {2, {0x55, 0x5A, 0xFF, 0xFF}};
// ATtiny2313: 4 and 8 MHz.
constexpr Calibration T2313_CALIBRATION = {2, {0x5B, 0x61, 0xFF, 0xFF}};

// What a family of parts shares beyond its signature and sizes.
struct Family {
    Protocol protocol;
    FuseLayout fuses;
    ClockFuses clock;
    WriteTimes times;
    Calibration calibration;
};

constexpr Family AT90S8515_FAMILY = {AT90S8515_PROTOCOL, AT90S_NO_FUSES, AT90S_CLOCK, AT90S_4_MS,
                                     NO_CALIBRATION};
constexpr Family AT90S8535_FAMILY = {AT90S8535_PROTOCOL, AT90S8535_FUSES, AT90S_CLOCK, AT90S_9_MS,
                                     NO_CALIBRATION};
constexpr Family AT90S2313_FAMILY = {AT90S2313_PROTOCOL, AT90S_NO_FUSES, AT90S_CLOCK, AT90S_4_MS,
                                     NO_CALIBRATION};
constexpr Family AT90S1200_FAMILY = {AT90S1200_PROTOCOL, AT90S_NO_FUSES, AT90S_CLOCK, AT90S_4_MS,
                                     NO_CALIBRATION};
constexpr Family AT90S4433_FAMILY = {AT90S4433_PROTOCOL, AT90S4433_FUSES, AT90S_CLOCK, AT90S_9_MS,
                                     NO_CALIBRATION};
constexpr Family M8515_FAMILY = {VALUE_POLLING, M8515_FUSES, M8_CLOCK, M8_TIMES, FOUR_CALIBRATION};
constexpr Family M8_FAMILY = {VALUE_POLLING, M8_FUSES, M8_CLOCK, M8_TIMES, FOUR_CALIBRATION};
constexpr Family M16_FAMILY = {VALUE_POLLING, M16_FUSES, M8_CLOCK, M8_TIMES, FOUR_CALIBRATION};
constexpr Family M48_FAMILY = {READY_BUSY, M48_FUSES, M48_CLOCK, M48_TIMES, ONE_CALIBRATION};
constexpr Family M88_FAMILY = {READY_BUSY, M88_FUSES, M48_CLOCK, M48_TIMES, ONE_CALIBRATION};
constexpr Family M328_FAMILY = {READY_BUSY, M328_FUSES, M48_CLOCK, M48_TIMES, ONE_CALIBRATION};
constexpr Family M164P_FAMILY = {READY_BUSY, M164P_FUSES, M48_CLOCK, M164P_TIMES, ONE_CALIBRATION};
constexpr Family M1284P_FAMILY = {READY_BUSY, M164P_FUSES, M48_CLOCK, M1284P_TIMES,
                                  ONE_CALIBRATION};
constexpr Family T13_FAMILY = {READY_BUSY, T13_FUSES, T13_CLOCK, TINY_TIMES, T13_CALIBRATION};
constexpr Family T85_FAMILY = {READY_BUSY, M48_FUSES, T85_CLOCK, TINY_TIMES, ONE_CALIBRATION};
constexpr Family T84_FAMILY = {READY_BUSY, M48_FUSES, T84_CLOCK, TINY_TIMES, ONE_CALIBRATION};
constexpr Family T2313_FAMILY = {READY_BUSY, T2313_FUSES, T2313_CLOCK, TINY_TIMES,
                                 T2313_CALIBRATION};
constexpr Family T2313A_FAMILY = {READY_BUSY, T2313A_FUSES, T2313_CLOCK, TINY_TIMES,
                                  T2313_CALIBRATION};

// Flash words, page words (0: byte mode), EEPROM bytes, EEPROM page bytes (0: none).
struct Sizes {
    std::uint32_t flash_words;
    std::uint32_t page_words;
    std::uint32_t eeprom_bytes;
    std::uint32_t eeprom_page_bytes;
};

constexpr Part part(const char* name, const char* variant, std::array<std::uint8_t, 3> signature,
                    Sizes sizes, const Family& family)
{
    return {name,
            variant,
            signature,
            sizes.flash_words,
            sizes.page_words,
            sizes.eeprom_bytes,
            sizes.eeprom_page_bytes,
            family.protocol,
            family.fuses,
            family.clock,
            family.times,
            family.calibration};
}

constexpr Part PARTS[] = {
    part("AT90S8515", nullptr, {0x1E, 0x93, 0x01}, {4096, 0, 512, 0}, AT90S8515_FAMILY),
    part("AT90S8535", nullptr, {0x1E, 0x93, 0x03}, {4096, 0, 512, 0}, AT90S8535_FAMILY),
    part("AT90S2313", nullptr, {0x1E, 0x91, 0x01}, {1024, 0, 128, 0}, AT90S2313_FAMILY),
    part("AT90S1200", nullptr, {0x1E, 0x90, 0x01}, {512, 0, 64, 0}, AT90S1200_FAMILY),
    part("AT90S4433", nullptr, {0x1E, 0x92, 0x03}, {2048, 0, 256, 0}, AT90S4433_FAMILY),
    part("ATmega8515", nullptr, {0x1E, 0x93, 0x06}, {4096, 32, 512, 0}, M8515_FAMILY),
    part("ATmega8535", nullptr, {0x1E, 0x93, 0x08}, {4096, 32, 512, 0}, M8515_FAMILY),
    part("ATmega8", "ATmega8A", {0x1E, 0x93, 0x07}, {4096, 32, 512, 0}, M8_FAMILY),
    part("ATmega16", "ATmega16A", {0x1E, 0x94, 0x03}, {8192, 64, 512, 0}, M16_FAMILY),
    part("ATmega32", "ATmega32A", {0x1E, 0x95, 0x02}, {16384, 64, 1024, 0}, M16_FAMILY),
    part("ATmega48", "ATmega48A", {0x1E, 0x92, 0x05}, {2048, 32, 256, 4}, M48_FAMILY),
    part("ATmega48P", "ATmega48PA", {0x1E, 0x92, 0x0A}, {2048, 32, 256, 4}, M48_FAMILY),
    part("ATmega88", "ATmega88A", {0x1E, 0x93, 0x0A}, {4096, 32, 512, 4}, M88_FAMILY),
    part("ATmega88P", "ATmega88PA", {0x1E, 0x93, 0x0F}, {4096, 32, 512, 4}, M88_FAMILY),
    part("ATmega168", "ATmega168A", {0x1E, 0x94, 0x06}, {8192, 64, 512, 4}, M88_FAMILY),
    part("ATmega168P", "ATmega168PA", {0x1E, 0x94, 0x0B}, {8192, 64, 512, 4}, M88_FAMILY),
    part("ATmega328", nullptr, {0x1E, 0x95, 0x14}, {16384, 64, 1024, 4}, M328_FAMILY),
    part("ATmega328P", nullptr, {0x1E, 0x95, 0x0F}, {16384, 64, 1024, 4}, M328_FAMILY),
    part("ATmega164P", "ATmega164PA", {0x1E, 0x94, 0x0A}, {8192, 64, 512, 4}, M164P_FAMILY),
    part("ATmega324P", nullptr, {0x1E, 0x95, 0x08}, {16384, 64, 1024, 4}, M164P_FAMILY),
    part("ATmega644P", "ATmega644PA", {0x1E, 0x96, 0x0A}, {32768, 128, 2048, 8}, M164P_FAMILY),
    part("ATmega1284P", nullptr, {0x1E, 0x97, 0x05}, {65536, 128, 4096, 8}, M1284P_FAMILY),
    part("ATtiny13", "ATtiny13A", {0x1E, 0x90, 0x07}, {512, 16, 64, 4}, T13_FAMILY),
    part("ATtiny25", nullptr, {0x1E, 0x91, 0x08}, {1024, 16, 128, 4}, T85_FAMILY),
    part("ATtiny45", nullptr, {0x1E, 0x92, 0x06}, {2048, 32, 256, 4}, T85_FAMILY),
    part("ATtiny85", nullptr, {0x1E, 0x93, 0x0B}, {4096, 32, 512, 4}, T85_FAMILY),
    part("ATtiny24", "ATtiny24A", {0x1E, 0x91, 0x0B}, {1024, 16, 128, 4}, T84_FAMILY),
    part("ATtiny44", "ATtiny44A", {0x1E, 0x92, 0x07}, {2048, 32, 256, 4}, T84_FAMILY),
    part("ATtiny84", "ATtiny84A", {0x1E, 0x93, 0x0C}, {4096, 32, 512, 4}, T84_FAMILY),
    part("ATtiny2313", nullptr, {0x1E, 0x91, 0x0A}, {1024, 16, 128, 4}, T2313_FAMILY),
    // Its factory low fuse differs from the ATtiny2313's: a row of its own, same signature.
    part("ATtiny2313A", nullptr, {0x1E, 0x91, 0x0A}, {1024, 16, 128, 4}, T2313A_FAMILY),
};

constexpr bool power_of_two(std::uint32_t n)
{
    return n != 0 && (n & (n - 1)) == 0;
}

// Address decoding masks with the sizes, and the page buffers are sized for the largest pages.
constexpr bool sizes_fit()
{
    for (const Part& part : PARTS) {
        if (!power_of_two(part.flash_words) || !power_of_two(part.eeprom_bytes)) return false;
        if (part.flash_words > MAX_FLASH_WORDS || part.eeprom_bytes > MAX_EEPROM_BYTES) {
            return false;
        }
        if (part.page_words != 0 &&
            (!power_of_two(part.page_words) || part.page_words > MAX_PAGE_WORDS)) {
            return false;
        }
        if (part.eeprom_page_bytes != 0 && (!power_of_two(part.eeprom_page_bytes) ||
                                            part.eeprom_page_bytes > MAX_EEPROM_PAGE_BYTES)) {
            return false;
        }
        if (part.calibration.count > CALIBRATION_BYTES) return false;
    }
    return true;
}
static_assert(sizes_fit());

// The first row is the default part; the fixed sizes and write cycle elsewhere are its own.
static_assert(PARTS[0].flash_words == FLASH_WORDS && PARTS[0].eeprom_bytes == EEPROM_BYTES &&
              PARTS[0].times.flash == WRITE_CYCLE_ACCESSES);

bool same_name(const std::string& given, const char* name)
{
    if (name == nullptr) return false;
    const std::string expected(name);
    return std::equal(given.begin(), given.end(), expected.begin(), expected.end(),
                      [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

}  // namespace

const Part& default_part()
{
    return PARTS[0];
}

const Part* find_part(const std::string& name)
{
    const auto found = std::find_if(std::begin(PARTS), std::end(PARTS), [&](const Part& part) {
        return same_name(name, part.name) || same_name(name, part.variant);
    });
    return found == std::end(PARTS) ? nullptr : &*found;
}

std::string part_names()
{
    std::string names;
    for (const Part& part : PARTS) {
        if (!names.empty()) names += ", ";
        names += part.name;
    }
    return names;
}

std::size_t part_count()
{
    return std::size(PARTS);
}

const Part& part_at(std::size_t index)
{
    return PARTS[index];
}

}  // namespace bench
