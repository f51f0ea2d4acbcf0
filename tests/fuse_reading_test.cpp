// The reading of fuse bytes on every fuse family: the clock each CKSEL (with CKDIV8 or CKOPT)
// chooses and the rate it gives, the reset pin, serial programming and debugWIRE, the bytes a
// part shows, and the values that would end serial programming.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "device/fuse_reading.h"
#include "device/fuses.h"
#include "device/part.h"
#include "tests/case_name.h"

namespace lptprog {
namespace {

Part part_of(FuseFamily family)
{
    Part part = default_part();
    part.fuses = family;
    return part;
}

struct ReadingCase {
    std::string name;
    FuseFamily family;
    FuseBytes values;
    // What show_fuse_bits and show_fuse_reading print.
    std::string text;
};

void PrintTo(const ReadingCase& c, std::ostream* os)
{
    *os << c.name;
}

const std::string PINS_ON = "Reset pin on, serial programming on\n";
const std::string PINS_ON_DW_OFF = "Reset pin on, serial programming on, debugWIRE off\n";

const ReadingCase reading_cases[] = {
    {"at90s8535_fstrt_byte",
     FuseFamily::AT90S8535,
     {0xDE, 0xFF, 0xFF},
     "Fuse bits: low de\nClock: crystal or external clock on XTAL1\n" + PINS_ON},
    {"at90s4433_one_byte",
     FuseFamily::AT90S4433,
     {0xDA, 0xFF, 0xFF},
     "Fuse bits: low da\nClock: crystal or external clock on XTAL1\n" + PINS_ON},
    {"atmega8515_factory_rc",
     FuseFamily::ATMEGA8515,
     {0xE1, 0xD9, 0xFF},
     "Fuse bits: low e1 high d9\nClock: internal RC oscillator 1 MHz\n" + PINS_ON},
    {"atmega16_rc_8_mhz",
     FuseFamily::ATMEGA16,
     {0xE4, 0x99, 0xFF},
     "Fuse bits: low e4 high 99\nClock: internal RC oscillator 8 MHz\n" + PINS_ON},
    {"atmega8_crystal_without_ckopt",
     FuseFamily::ATMEGA8,
     {0xEF, 0xD9, 0xFF},
     "Fuse bits: low ef high d9\nClock: crystal or resonator 3-8 MHz\n" + PINS_ON},
    {"atmega8_crystal_with_ckopt",
     FuseFamily::ATMEGA8,
     {0xEF, 0xC9, 0xFF},
     "Fuse bits: low ef high c9\nClock: crystal or resonator 1-16 MHz\n" + PINS_ON},
    {"atmega8_lowest_crystal_range_is_a_resonator",
     FuseFamily::ATMEGA8,
     {0xEB, 0xD9, 0xFF},
     "Fuse bits: low eb high d9\nClock: ceramic resonator 400-900 kHz\n" + PINS_ON},
    {"atmega8_watch_crystal",
     FuseFamily::ATMEGA8,
     {0xE9, 0xD9, 0xFF},
     "Fuse bits: low e9 high d9\nClock: low-frequency crystal 32.768 kHz\n" + PINS_ON},
    {"atmega8_slowest_external_rc",
     FuseFamily::ATMEGA8,
     {0xE5, 0xD9, 0xFF},
     "Fuse bits: low e5 high d9\nClock: external RC oscillator up to 900 kHz\n" + PINS_ON},
    {"atmega8_external_clock_and_rstdisbl",
     FuseFamily::ATMEGA8,
     {0xE0, 0x59, 0xFF},
     "Fuse bits: low e0 high 59\nClock: external clock on XTAL1\n"
     "Reset pin off, serial programming on\n"},
    {"atmega48_factory_rc_divided",
     FuseFamily::ATMEGA48,
     {0x62, 0xDF, 0xFF},
     "Fuse bits: low 62 high df extended ff\n"
     "Clock: internal RC oscillator 8 MHz, divided by 8: 1 MHz\n" +
         PINS_ON_DW_OFF},
    {"atmega88_128k_divided",
     FuseFamily::ATMEGA88,
     {0x63, 0xDF, 0xF9},
     "Fuse bits: low 63 high df extended f9\n"
     "Clock: internal RC oscillator 128 kHz, divided by 8: 16 kHz\n" +
         PINS_ON_DW_OFF},
    {"atmega328_uno_crystal_and_dwen",
     FuseFamily::ATMEGA328,
     {0xFF, 0x9E, 0xFD},
     "Fuse bits: low ff high 9e extended fd\nClock: crystal or resonator 8-16 MHz\n"
     "Reset pin on, serial programming on, debugWIRE on\n"},
    {"atmega328_full_swing_divided",
     FuseFamily::ATMEGA328,
     {0x77, 0xD9, 0xFF},
     "Fuse bits: low 77 high d9 extended ff\n"
     "Clock: full-swing crystal oscillator 0.4-20 MHz, divided by 8: 0.05-2.5 MHz\n" +
         PINS_ON_DW_OFF},
    {"atmega164p_reserved_cksel",
     FuseFamily::ATMEGA164P,
     {0xE1, 0x99, 0xFF},
     "Fuse bits: low e1 high 99 extended ff\nClock: reserved setting\n" + PINS_ON},
    {"atmega164p_external_clock_divided",
     FuseFamily::ATMEGA164P,
     {0x60, 0x99, 0xFF},
     "Fuse bits: low 60 high 99 extended ff\nClock: external clock on XTAL1, divided by 8\n" +
         PINS_ON},
    {"attiny13_factory_9_6_mhz_divided",
     FuseFamily::ATTINY13,
     {0x6A, 0xFF, 0xFF},
     "Fuse bits: low 6a high ff\nClock: internal RC oscillator 9.6 MHz, divided by 8: 1.2 MHz\n" +
         PINS_ON_DW_OFF},
    {"attiny13_4_8_mhz_spien_unprogrammed",
     FuseFamily::ATTINY13,
     {0xF9, 0xFF, 0xFF},
     "Fuse bits: low f9 high ff\nClock: internal RC oscillator 4.8 MHz\n"
     "Reset pin on, serial programming off, debugWIRE off\n"},
    {"attiny85_pll",
     FuseFamily::ATTINY85,
     {0xE1, 0xDF, 0xFF},
     "Fuse bits: low e1 high df extended ff\nClock: internal PLL 16 MHz\n" + PINS_ON_DW_OFF},
    {"attiny85_attiny15_mode",
     FuseFamily::ATTINY85,
     {0xE3, 0xDF, 0xFF},
     "Fuse bits: low e3 high df extended ff\nClock: ATtiny15 compatibility mode 1.6 MHz\n" +
         PINS_ON_DW_OFF},
    {"attiny85_open_crystal_range_divided",
     FuseFamily::ATTINY85,
     {0x7F, 0xDF, 0xFF},
     "Fuse bits: low 7f high df extended ff\n"
     "Clock: crystal or resonator 8 MHz and up, divided by 8: 1 MHz and up\n" +
         PINS_ON_DW_OFF},
    {"attiny84_watch_crystal_divided",
     FuseFamily::ATTINY84,
     {0x66, 0xDF, 0xFF},
     "Fuse bits: low 66 high df extended ff\n"
     "Clock: low-frequency crystal 32.768 kHz, divided by 8: 4.096 kHz\n" +
         PINS_ON_DW_OFF},
    {"attiny84_odd_cksel_reserved",
     FuseFamily::ATTINY84,
     {0xE5, 0xDF, 0xFF},
     "Fuse bits: low e5 high df extended ff\nClock: reserved setting\n" + PINS_ON_DW_OFF},
    {"attiny2313_4_mhz_rstdisbl_and_dwen",
     FuseFamily::ATTINY2313,
     {0xE2, 0x5E, 0xFF},
     "Fuse bits: low e2 high 5e extended ff\nClock: internal RC oscillator 4 MHz\n"
     "Reset pin off, serial programming on, debugWIRE on\n"},
};

class FuseReading : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(FuseReading, prints_the_bytes_the_clock_and_the_pins)
{
    const ReadingCase& c = GetParam();
    const Part part = part_of(c.family);
    Reporter reporter;
    ::testing::internal::CaptureStdout();
    show_fuse_bits(reporter, part, c.values);
    show_fuse_reading(reporter, part, c.values);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.text);
}

INSTANTIATE_TEST_SUITE_P(, FuseReading, ::testing::ValuesIn(reading_cases), test::CaseName());

struct LockoutCase {
    std::string name;
    FuseFamily family;
    FuseBytes now;
    FuseBytes wanted;
    std::vector<Lockout> found;
};

void PrintTo(const LockoutCase& c, std::ostream* os)
{
    *os << c.name;
}

const LockoutCase lockout_cases[] = {
    {"factory_values_are_safe", FuseFamily::ATMEGA328, {0x62, 0xD9, 0xFF}, {0x62, 0xD9, 0xFF}, {}},
    {"rstdisbl_programmed",
     FuseFamily::ATMEGA328,
     {0x62, 0xD9, 0xFF},
     {0x62, 0x59, 0xFF},
     {Lockout::RSTDISBL}},
    {"dwen_programmed",
     FuseFamily::ATTINY85,
     {0x62, 0xDF, 0xFF},
     {0x62, 0x9F, 0xFF},
     {Lockout::DWEN}},
    {"spien_unprogrammed",
     FuseFamily::ATMEGA8515,
     {0xE1, 0xD9, 0xFF},
     {0xE1, 0xF9, 0xFF},
     {Lockout::SPIEN}},
    {"all_three_on_the_attiny13",
     FuseFamily::ATTINY13,
     {0x6A, 0xFF, 0xFF},
     {0xEA, 0xF6, 0xFF},
     {Lockout::RSTDISBL, Lockout::DWEN, Lockout::SPIEN}},
    // Bit 0 of its high byte is BOOTRST there, not RSTDISBL; bit 6 is JTAGEN, not DWEN.
    {"the_same_bits_are_other_fuses_on_the_atmega164p",
     FuseFamily::ATMEGA164P,
     {0x62, 0x99, 0xFF},
     {0x62, 0x18, 0xFF},
     {}},
    {"spien_of_the_at90s4433",
     FuseFamily::AT90S4433,
     {0xDA, 0xFF, 0xFF},
     {0xFA, 0xFF, 0xFF},
     {Lockout::SPIEN}},
};

class FuseLockouts : public ::testing::TestWithParam<LockoutCase> {};

TEST_P(FuseLockouts, are_the_fuses_that_would_end_serial_programming)
{
    const LockoutCase& c = GetParam();
    EXPECT_EQ(lockouts(fuse_layout(c.family), c.now, c.wanted), c.found);
}

INSTANTIATE_TEST_SUITE_P(, FuseLockouts, ::testing::ValuesIn(lockout_cases), test::CaseName());

// Bits that a byte does not have read 1 whatever was written: the ATmega328P's extended byte
// written as 05 reads back fd.
TEST(FuseReadBack, compares_only_the_bits_the_byte_has)
{
    const FuseLayout& layout = fuse_layout(FuseFamily::ATMEGA328);
    EXPECT_TRUE(fuse_byte_took(layout, 2, 0x05, 0xFD));
    EXPECT_FALSE(fuse_byte_took(layout, 2, 0x05, 0xFF));
    EXPECT_FALSE(fuse_byte_took(layout, 0, 0xFF, 0x7F));
}

}  // namespace
}  // namespace lptprog
