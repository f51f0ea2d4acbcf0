// The fuse rows on every part of the programmer's table, as cases of tests/fuse_cases.h that
// their runners take one part at a time. A part with fuses: -df, a write of a safe value shown as
// read back, and -df again, in one run; then one run for each fuse whose change ends serial
// programming on that part, the value being the factory's with that fuse changed, where the bench's
// own layout puts it. A part without fuses: -df and -wf, each refused. The readings are written out
// here for each factory value, not taken from the program's decoding, so that a part read as the
// wrong family fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "sim/part.h"
#include "tests/fuse_cases.h"
#include "tests/part_images.h"
#include "tests/program_texts.h"

namespace lptprog::test {

// What the parts that leave the factory with `factory` show: its reading, a value that changes
// each byte they have and keeps RSTDISBL, DWEN and SPIEN as they are, and that value's reading;
// and the SCK pace that -df shows, which the safe value, no slower, leaves as the factory's set it.
struct FactoryFuses {
    Fuses factory;
    std::string reading;
    Fuses safe;
    std::string safe_reading;
    std::string pace;
};

inline const std::string RC_1 = "Clock: internal RC oscillator 1 MHz\n";
inline const std::string RC_8 = "Clock: internal RC oscillator 8 MHz\n";

inline const FactoryFuses factory_fuses[] = {
    // AT90S8535: FSTRT programmed, the crystal's fast start-up.
    {{0xDF, 0xFF, 0xFF}, ON_XTAL1 + PINS, {0xDE, 0xFF, 0xFF}, ON_XTAL1 + PINS, PACE_DEFAULT},
    // AT90S4433: BODEN programmed, at the 2.7 V level.
    {{0xDA, 0xFF, 0xFF}, ON_XTAL1 + PINS, {0xD2, 0xFF, 0xFF}, ON_XTAL1 + PINS, PACE_DEFAULT},
    // ATmega8515, 8535 and 8: BODEN (2.7 V) and EESAVE programmed.
    {{0xE1, 0xD9, 0xFF}, RC_1 + PINS, {0xA1, 0xD1, 0xFF}, RC_1 + PINS, PACE_RC_1},
    // ATmega16 and 32: the same, and JTAGEN unprogrammed.
    {{0xE1, 0x99, 0xFF}, RC_1 + PINS, {0xA1, 0xD1, 0xFF}, RC_1 + PINS, PACE_RC_1},
    // ATmega48 and the ATtiny25/45/85/24/44/84: CKDIV8 unprogrammed, EESAVE and SELFPRGEN
    // programmed.
    {{0x62, 0xDF, 0xFF},
     RC_8_DIVIDED + PINS_DW,
     {0xE2, 0xD7, 0xFE},
     RC_8 + PINS_DW,
     PACE_RC_8_DIVIDED},
    // ATmega88 and 168: CKDIV8 unprogrammed, EESAVE programmed, BOOTSZ0 unprogrammed.
    {{0x62, 0xDF, 0xF9},
     RC_8_DIVIDED + PINS_DW,
     {0xE2, 0xD7, 0xFB},
     RC_8 + PINS_DW,
     PACE_RC_8_DIVIDED},
    // ATmega328: CKDIV8 unprogrammed, EESAVE programmed, brown-out at 2.7 V.
    {{0x62, 0xD9, 0xFF},
     RC_8_DIVIDED + PINS_DW,
     {0xE2, 0xD1, 0xFD},
     RC_8 + PINS_DW,
     PACE_RC_8_DIVIDED},
    // ATmega164P/324P/644P/1284P: the same, and JTAGEN unprogrammed.
    {{0x62, 0x99, 0xFF}, RC_8_DIVIDED + PINS, {0xE2, 0xD1, 0xFD}, RC_8 + PINS, PACE_RC_8_DIVIDED},
    // ATtiny13: CKDIV8 unprogrammed, EESAVE and SELFPRGEN programmed.
    {{0x6A, 0xFF, 0xFF},
     "Clock: internal RC oscillator 9.6 MHz, divided by 8: 1.2 MHz\n" + PINS_DW,
     {0x3A, 0xEF, 0xFF},
     "Clock: internal RC oscillator 9.6 MHz\n" + PINS_DW,
     "SCK phase 2.78 µs (from the fuses: internal RC 9.6 MHz divided by 8)\n"},
    // ATtiny2313: CKDIV8 unprogrammed, EESAVE and SELFPRGEN programmed.
    {{0x64, 0xDF, 0xFF},
     RC_8_DIVIDED + PINS_DW,
     {0xE4, 0x9F, 0xFE},
     RC_8 + PINS_DW,
     PACE_RC_8_DIVIDED},
};

inline std::string hex_byte(std::uint8_t value)
{
    char text[3];
    std::snprintf(text, sizeof text, "%02x", value);
    return text;
}

inline bool has_byte(const bench::Part& part, std::size_t byte)
{
    return part.fuses.bytes[byte].bits != 0;
}

// "Fuse bits: low 62 high df extended ff", with the bytes the bench's part has.
inline std::string fuse_bits_line(const bench::Part& part, const Fuses& values)
{
    static const char* const byte_names[bench::FUSE_BYTES] = {"low", "high", "extended"};
    std::string line = "Fuse bits:";
    for (std::size_t byte = 0; byte < bench::FUSE_BYTES; ++byte) {
        if (has_byte(part, byte)) {
            line += " " + std::string(byte_names[byte]) + " " + hex_byte(values[byte]);
        }
    }
    return line + "\n";
}

// -wf with the bytes the bench's part has.
inline std::vector<std::string> write_fuses_args(const bench::Part& part, const Fuses& values)
{
    std::vector<std::string> args = {"-wf"};
    for (std::size_t byte = 0; byte < bench::FUSE_BYTES; ++byte) {
        if (has_byte(part, byte)) args.push_back(hex_byte(values[byte]));
    }
    return args;
}

inline Fuses factory_values(const bench::Part& part)
{
    Fuses factory{};
    for (std::size_t byte = 0; byte < bench::FUSE_BYTES; ++byte) {
        factory[byte] = part.fuses.bytes[byte].factory;
    }
    return factory;
}

// The row for the bench's part's factory fuses; nullptr when the table has none.
inline const FactoryFuses* factory_fuses_of(const bench::Part& part)
{
    for (const FactoryFuses& row : factory_fuses) {
        if (row.factory == factory_values(part)) return &row;
    }
    return nullptr;
}

// `name` is the part as the programmer names it.
inline void add_fuseless_part_cases(const char* name, std::vector<FuseCase>& cases)
{
    const std::string none =
        "The " + std::string(name) + " has no fuses that serial programming can reach\n";
    cases.push_back(
        {std::string(name) + "_df_has_no_fuses", name, {"-df"}, "", FOUND, none, 1, {}});
    cases.push_back(
        {std::string(name) + "_wf_has_no_fuses", name, {"-wf", "ff"}, "", FOUND, none, 1, {}});
}

// A write of `factory` with the byte that holds `fuse` made `byte_value`: refused with `line`,
// nothing written. None where the part has no such fuse.
inline void add_refusal_case(const char* name, const bench::Part& part, const Fuses& factory,
                             bench::FuseBit fuse, std::uint8_t byte_value, const std::string& what,
                             const std::string& line, std::vector<FuseCase>& cases)
{
    if (fuse.mask == 0) return;
    Fuses wanted = factory;
    wanted[fuse.byte] = byte_value;
    const std::string case_name = std::string(name) + "_" + what + "_refused";
    cases.push_back({case_name, name, write_fuses_args(part, wanted), "", FOUND, line, 1, {}});
}

inline void add_fuse_part_cases(const char* name, const bench::Part& part,
                                const FactoryFuses& expected, std::vector<FuseCase>& cases)
{
    std::vector<std::string> args = write_fuses_args(part, expected.safe);
    args.insert(args.begin(), "-df");
    args.push_back("-df");
    const std::string safe_shown = fuse_bits_line(part, expected.safe) + expected.safe_reading;
    cases.push_back({std::string(name) + "_shown_written_and_shown_again", name, args, "",
                     FOUND + fuse_bits_line(part, expected.factory) + expected.reading +
                         expected.pace + safe_shown + safe_shown + expected.pace,
                     "", 0, expected.safe});

    // RSTDISBL and DWEN programmed (cleared); SPIEN, which the factory programs, unprogrammed.
    const Fuses& factory = expected.factory;
    const bench::FuseLayout& layout = part.fuses;
    add_refusal_case(name, part, factory, layout.rstdisbl,
                     factory[layout.rstdisbl.byte] & ~layout.rstdisbl.mask, "rstdisbl", RSTDISBL,
                     cases);
    add_refusal_case(name, part, factory, layout.dwen,
                     factory[layout.dwen.byte] & ~layout.dwen.mask, "dwen", DWEN, cases);
    add_refusal_case(name, part, factory, layout.spien,
                     factory[layout.spien.byte] ^ layout.spien.mask, "spien", SPIEN, cases);
}

// The cases of the part that the programmer names `name`; none when its factory fuses have no
// row here.
inline std::vector<FuseCase> part_fuse_cases(const char* name)
{
    std::vector<FuseCase> cases;
    const bench::Part& part = *bench::find_part(name);
    if (!has_byte(part, bench::FUSE_LOW)) {
        add_fuseless_part_cases(name, cases);
    } else if (const FactoryFuses* expected = factory_fuses_of(part)) {
        add_fuse_part_cases(name, part, *expected, cases);
    }
    return cases;
}

}  // namespace lptprog::test
