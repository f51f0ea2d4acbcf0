// The fuse rows on a part of each fuse family, as cases that run the same on the bench and
// through the real lptprog on the fake ppdev host: -df and -wf with the fuses the chip keeps
// afterwards, every refusal with nothing written, the lines about the new clock, the parts without
// fuses, a write that the lock bits stop, and the menu's DF and WF.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "sim/part.h"
#include "tests/program_texts.h"

namespace lptprog::test {

using Fuses = std::array<std::uint8_t, bench::FUSE_BYTES>;

struct FuseCase {
    std::string name;
    const char* part;
    std::vector<std::string> args;
    std::string input;
    std::string out;
    std::string err;
    int status;
    // The fuses the chip file holds afterwards, as read (0 = programmed); none: as it left the
    // factory, nothing written.
    std::optional<Fuses> fuses_after;
};

inline void PrintTo(const FuseCase& c, std::ostream* os)
{
    *os << c.name;
}

inline const std::string PINS = "Reset pin on, serial programming on\n";
inline const std::string PINS_DW = "Reset pin on, serial programming on, debugWIRE off\n";
// The SCK pace that -df and DF show last: the default's on the AT90S parts, the factory fuses' on
// the others.
inline const std::string PACE_DEFAULT = "SCK phase 3.34 µs (the default, for a 1 MHz clock)\n";
inline const std::string PACE_RC_1 = "SCK phase 3.34 µs (from the fuses: internal RC 1 MHz)\n";
inline const std::string PACE_RC_8_DIVIDED =
    "SCK phase 3.34 µs (from the fuses: internal RC 8 MHz divided by 8)\n";
inline const std::string RC_8_DIVIDED =
    "Clock: internal RC oscillator 8 MHz, divided by 8: 1 MHz\n";
inline const std::string ON_XTAL1 = "Clock: crystal or external clock on XTAL1\n";
inline const std::string REFUSED = "Refused, nothing written: ";
inline const std::string RSTDISBL =
    REFUSED +
    "RSTDISBL programmed makes the reset pin an I/O pin, which ends "
    "serial programming\n";
inline const std::string DWEN =
    REFUSED +
    "DWEN programmed makes the reset pin the debugWIRE line, which ends "
    "serial programming\n";
inline const std::string SPIEN =
    REFUSED + "SPIEN must stay as it is; unprogrammed, it ends serial programming\n";
inline const std::string M328_FACTORY =
    "Fuse bits: low 62 high d9 extended ff\n" + RC_8_DIVIDED + PINS_DW + PACE_RC_8_DIVIDED;
inline const std::string M328_UNO =
    "Fuse bits: low ff high de extended fd\n"
    "Clock: crystal or resonator 8-16 MHz\n" +
    PINS_DW;

inline const std::vector<FuseCase> fuse_cases = {
    // Each family: the factory fuses shown, new ones written and shown as read back.
    {"at90s8535_fstrt",
     "AT90S8535",
     {"-df", "-wf", "de"},
     "",
     FOUND + "Fuse bits: low df\n" + ON_XTAL1 + PINS + PACE_DEFAULT + "Fuse bits: low de\n" +
         ON_XTAL1 + PINS,
     "",
     0,
     Fuses{0xDE, 0xFF, 0xFF}},
    {"at90s4433_bod_and_cksel",
     "AT90S4433",
     {"-df", "-wf", "c8"},
     "",
     FOUND + "Fuse bits: low da\n" + ON_XTAL1 + PINS + PACE_DEFAULT + "Fuse bits: low c8\n" +
         ON_XTAL1 + PINS,
     "",
     0,
     Fuses{0xC8, 0xFF, 0xFF}},
    {"atmega8515_onto_the_boards_crystal",
     "ATmega8515",
     {"-df", "-wf", "ff", "c9"},
     "",
     FOUND + "Fuse bits: low e1 high d9\nClock: internal RC oscillator 1 MHz\n" + PINS + PACE_RC_1 +
         "Fuse bits: low ff high c9\nClock: crystal or resonator 1-16 MHz\n" + PINS,
     "",
     0,
     Fuses{0xFF, 0xC9, 0xFF}},
    {"atmega8_rc_8_mhz",
     "ATmega8",
     {"-df", "-wf", "e4", "d9"},
     "",
     FOUND + "Fuse bits: low e1 high d9\nClock: internal RC oscillator 1 MHz\n" + PINS + PACE_RC_1 +
         "Fuse bits: low e4 high d9\nClock: internal RC oscillator 8 MHz\n" + PINS,
     "",
     0,
     Fuses{0xE4, 0xD9, 0xFF}},
    {"atmega16_jtag_off_crystal",
     "ATmega16",
     {"-df", "-wf", "ff", "d9"},
     "",
     FOUND + "Fuse bits: low e1 high 99\nClock: internal RC oscillator 1 MHz\n" + PINS + PACE_RC_1 +
         "Fuse bits: low ff high d9\nClock: crystal or resonator 3-8 MHz\n" + PINS,
     "",
     0,
     Fuses{0xFF, 0xD9, 0xFF}},
    {"atmega48_rc_undivided_selfprgen",
     "ATmega48",
     {"-df", "-wf", "e2", "df", "fe"},
     "",
     FOUND + "Fuse bits: low 62 high df extended ff\n" + RC_8_DIVIDED + PINS_DW +
         PACE_RC_8_DIVIDED +
         "Fuse bits: low e2 high df extended fe\nClock: internal RC oscillator 8 MHz\n" + PINS_DW,
     "",
     0,
     Fuses{0xE2, 0xDF, 0xFE}},
    {"atmega88_boot_section",
     "ATmega88",
     {"-df", "-wf", "62", "d7", "f8"},
     "",
     FOUND + "Fuse bits: low 62 high df extended f9\n" + RC_8_DIVIDED + PINS_DW +
         PACE_RC_8_DIVIDED + "Fuse bits: low 62 high d7 extended f8\n" + RC_8_DIVIDED + PINS_DW,
     "",
     0,
     Fuses{0x62, 0xD7, 0xF8}},
    // Bits 7 to 3 of the extended byte are not there: written 0, they read back 1.
    {"atmega328p_uno_on_a_16_mhz_crystal",
     "ATmega328P",
     {"-df", "-wf", "ff", "de", "05"},
     "",
     FOUND + M328_FACTORY + M328_UNO,
     "",
     0,
     Fuses{0xFF, 0xDE, 0xFD}},
    {"atmega164p_crystal_jtag_off_bod",
     "ATmega164P",
     {"-df", "-wf", "ff", "d9", "fc"},
     "",
     FOUND + "Fuse bits: low 62 high 99 extended ff\n" + RC_8_DIVIDED + PINS + PACE_RC_8_DIVIDED +
         "Fuse bits: low ff high d9 extended fc\nClock: crystal or resonator 8-16 MHz\n" + PINS,
     "",
     0,
     Fuses{0xFF, 0xD9, 0xFC}},
    {"attiny13_9_6_mhz_undivided",
     "ATtiny13",
     {"-df", "-wf", "7a", "ff"},
     "",
     FOUND +
         "Fuse bits: low 6a high ff\nClock: internal RC oscillator 9.6 MHz, divided by 8: 1.2 "
         "MHz\n" +
         PINS_DW + "SCK phase 2.78 µs (from the fuses: internal RC 9.6 MHz divided by 8)\n" +
         "Fuse bits: low 7a high ff\nClock: internal RC oscillator 9.6 MHz\n" + PINS_DW,
     "",
     0,
     Fuses{0x7A, 0xFF, 0xFF}},
    {"attiny85_8_mhz_without_the_divider",
     "ATtiny85",
     {"-df", "-wf", "e2", "df", "ff"},
     "",
     FOUND + "Fuse bits: low 62 high df extended ff\n" + RC_8_DIVIDED + PINS_DW +
         PACE_RC_8_DIVIDED +
         "Fuse bits: low e2 high df extended ff\nClock: internal RC oscillator 8 MHz\n" + PINS_DW,
     "",
     0,
     Fuses{0xE2, 0xDF, 0xFF}},
    {"attiny84_eesave_selfprgen",
     "ATtiny84",
     {"-df", "-wf", "e2", "d7", "fe"},
     "",
     FOUND + "Fuse bits: low 62 high df extended ff\n" + RC_8_DIVIDED + PINS_DW +
         PACE_RC_8_DIVIDED +
         "Fuse bits: low e2 high d7 extended fe\nClock: internal RC oscillator 8 MHz\n" + PINS_DW,
     "",
     0,
     Fuses{0xE2, 0xD7, 0xFE}},
    {"attiny2313_8_mhz_eesave",
     "ATtiny2313",
     {"-df", "-wf", "e4", "9f", "ff"},
     "",
     FOUND + "Fuse bits: low 64 high df extended ff\n" + RC_8_DIVIDED + PINS_DW +
         PACE_RC_8_DIVIDED +
         "Fuse bits: low e4 high 9f extended ff\nClock: internal RC oscillator 8 MHz\n" + PINS_DW,
     "",
     0,
     Fuses{0xE4, 0x9F, 0xFF}},

    // Refused: nothing written, status 1.
    {"rstdisbl_refused",
     "ATmega328P",
     {"-wf", "62", "59", "ff"},
     "",
     FOUND,
     RSTDISBL,
     1,
     std::nullopt},
    {"dwen_refused", "ATtiny85", {"-wf", "62", "9f", "ff"}, "", FOUND, DWEN, 1, std::nullopt},
    {"spien_refused", "ATmega8515", {"-wf", "e1", "f9"}, "", FOUND, SPIEN, 1, std::nullopt},
    {"spien_of_the_at90s8535_refused",
     "AT90S8535",
     {"-wf", "ff"},
     "",
     FOUND,
     SPIEN,
     1,
     std::nullopt},
    {"rstdisbl_of_the_attiny13_refused",
     "ATtiny13",
     {"-wf", "6a", "fe"},
     "",
     FOUND,
     RSTDISBL,
     1,
     std::nullopt},
    {"rstdisbl_and_dwen_of_the_attiny2313_refused",
     "ATtiny2313",
     {"-wf", "64", "5e", "ff"},
     "",
     FOUND,
     RSTDISBL + DWEN,
     1,
     std::nullopt},

    // The new clock.
    {"slower_clock_names_the_setting",
     "ATtiny13",
     {"-wf", "6b", "ff"},
     "",
     FOUND +
         "Fuse bits: low 6b high ff\nClock: internal RC oscillator 128 kHz, divided by 8: 16 "
         "kHz\n" +
         PINS_DW + "The chip will run at 16 kHz: set LPTPROG_TARGET_CLOCK=16k from then on\n",
     "",
     0,
     Fuses{0x6B, 0xFF, 0xFF}},
    {"external_clock_needs_xtal1",
     "ATmega8",
     {"-wf", "e0", "d9"},
     "",
     FOUND + "Fuse bits: low e0 high d9\nClock: external clock on XTAL1\n" + PINS +
         "The chip will not answer without a clock on XTAL1 from then on\n",
     "",
     0,
     Fuses{0xE0, 0xD9, 0xFF}},
    // The pace follows the fuses down to the range's 400 kHz: nothing is asked of the operator.
    {"crystal_range_reaching_below_1_mhz",
     "ATmega164P",
     {"-wf", "f7", "99", "ff"},
     "",
     FOUND +
         "Fuse bits: low f7 high 99 extended ff\nClock: full-swing crystal oscillator 0.4-20 "
         "MHz\n" +
         PINS,
     "",
     0,
     Fuses{0xF7, 0x99, 0xFF}},

    // Mistakes and what cannot be done.
    {"too_few_bytes",
     "ATmega328P",
     {"-wf", "ff", "de"},
     "",
     FOUND,
     "{prog}: -wf on the ATmega328P takes 3 fuse bytes (low high extended), not 2\n",
     1,
     std::nullopt},
    {"too_many_bytes_for_the_one_of_the_at90s4433",
     "AT90S4433",
     {"-wf", "da", "ff"},
     "",
     FOUND,
     "{prog}: -wf on the AT90S4433 takes 1 fuse byte (low), not 2\n",
     1,
     std::nullopt},
    {"byte_that_is_no_byte_before_the_chip_is_asked",
     "ATmega328P",
     {"-wf", "62", "1d9", "ff"},
     "",
     "Illegal value 473! (must be 0...255)\n",
     "",
     1,
     std::nullopt},
    {"at90s8515_has_no_fuses",
     "AT90S8515",
     {"-df"},
     "",
     FOUND,
     "The AT90S8515 has no fuses that serial programming can reach\n",
     1,
     std::nullopt},
    {"at90s2313_has_none_to_write",
     "AT90S2313",
     {"-wf", "ff"},
     "",
     FOUND,
     "The AT90S2313 has no fuses that serial programming can reach\n",
     1,
     std::nullopt},
    // LB1 programmed: the chip takes no fuse write, and the read-back says so.
    {"write_protected_chip_keeps_its_fuses",
     "ATmega328P",
     {"-wp", "-wf", "ff", "de", "05"},
     "",
     FOUND + "Sent write protect bit\nFuse bits: low 62 high d9 extended ff\n",
     "Error! low fuse byte reads back 62, not ff\nError! high fuse byte reads back d9, not de\n"
     "Error! extended fuse byte reads back ff, not 05\n",
     1,
     std::nullopt},

    // The menu.
    {"menu_shows_writes_and_shows_again",
     "ATmega328P",
     {},
     "DF\nWF\nff\nde\n05\ny\nDF\nQ\n",
     MENU_ENTRY + PROMPT + M328_FACTORY + PROMPT +
         "New low fuse byte [62]: New high fuse byte [d9]: New extended fuse byte [ff]: "
         "Fuse bytes to write: low ff high de extended 05\n"
         "Clock: crystal or resonator 8-16 MHz\n" +
         PINS_DW + "Are you sure (Y/N)? Fuse bits: low ff high de extended fd\n" + PROMPT +
         M328_UNO + PACE_RC_8_DIVIDED + PROMPT + RESET_ACTIVE,
     "",
     0,
     Fuses{0xFF, 0xDE, 0xFD}},
    // Empty answers keep a byte; the bytes and the new clock are told before the question, and
    // an answer other than yes says that nothing was written.
    {"menu_tells_the_clock_and_writes_nothing_unless_yes",
     "ATtiny85",
     {},
     "WF\n64\n\n\nn\nQ\n",
     MENU_ENTRY + PROMPT +
         "New low fuse byte [62]: New high fuse byte [df]: New extended fuse byte [ff]: "
         "Fuse bytes to write: low 64 high df extended ff\n"
         "Clock: internal RC oscillator 128 kHz, divided by 8: 16 kHz\n" +
         PINS_DW +
         "The chip will run at 16 kHz: set LPTPROG_TARGET_CLOCK=16k from then on\n"
         "Are you sure (Y/N)? Nothing written\n" +
         PROMPT + RESET_ACTIVE,
     "",
     0,
     std::nullopt},
    {"menu_refuses_dwen",
     "ATtiny85",
     {},
     "WF\n\n9f\n\nQ\n",
     MENU_ENTRY + PROMPT +
         "New low fuse byte [62]: New high fuse byte [df]: New extended fuse byte [ff]: " + PROMPT +
         RESET_ACTIVE,
     DWEN,
     0,
     std::nullopt},
    {"menu_stops_at_an_answer_that_is_no_byte",
     "ATtiny85",
     {},
     "WF\n1ff\nQ\n",
     MENU_ENTRY + PROMPT + "New low fuse byte [62]: Illegal value 511! (must be 0...255)\n" +
         PROMPT + RESET_ACTIVE,
     "",
     0,
     std::nullopt},
    {"menu_on_a_part_without_fuses",
     "AT90S8515",
     {},
     "DF\nWF\nQ\n",
     MENU_ENTRY + PROMPT + PROMPT + PROMPT + RESET_ACTIVE,
     "The AT90S8515 has no fuses that serial programming can reach\n"
     "The AT90S8515 has no fuses that serial programming can reach\n",
     0,
     std::nullopt},
};

// The case's text with "{prog}" replaced by the program's name.
inline std::string for_program(std::string text, const std::string& prog_name)
{
    const std::string mark = "{prog}";
    for (std::size_t at; (at = text.find(mark)) != std::string::npos;) {
        text.replace(at, mark.size(), prog_name);
    }
    return text;
}

// The fuses a chip of `part` holds after the case: its own, or those it left the factory with.
inline Fuses fuses_after(const FuseCase& c, const bench::Part& part)
{
    Fuses expected{};
    for (std::size_t byte = 0; byte < expected.size(); ++byte) {
        expected[byte] = c.fuses_after ? (*c.fuses_after)[byte] : part.fuses.bytes[byte].factory;
    }
    return expected;
}

}  // namespace lptprog::test
