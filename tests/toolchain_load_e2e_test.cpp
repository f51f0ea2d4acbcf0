// Runs of lptprog-sim whose -lp, -le, LP and LE load the toolchains' Intel HEX and ELF files as
// they are: the burn that follows, the refusals in one line with nothing written, and files that
// come through a pipe.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/built_programs.h"
#include "tests/case_name.h"
#include "tests/e2e_case.h"
#include "tests/elf_builder.h"
#include "tests/program_texts.h"

namespace lptprog {
namespace {

using test::Cells;
using test::E2eCase;
using test::ElfFile;
using test::ElfSegment;
using test::FOUND;
using test::MENU_ENTRY;
using test::PROMPT;

const std::string SIM = LPTPROG_SIM_EXE;

// No byte 0xFF or 0x7F, which the chip cannot be polled for: every byte is confirmed at -x1.
const std::string TEXT("\x0c\x94\x2a\x00\x11\x24", 6);
const std::string DATA("\x34\x12", 2);
const std::string EEPROM_DATA = "lptprog";

const std::string APP_ELF = test::avr_gcc_program(TEXT, DATA, EEPROM_DATA).bytes();
// The same program as avr-objcopy -O ihex writes it: flash from .text and .data, and .eeprom at
// the address where avr-gcc links it.
const std::string FLASH_RECORDS = ":080000000C942A0011243412B3\n";
const std::string EEPROM_RECORDS = ":02000004008179\n:070000006C707470726F67F1\n";
// avr-libc's FUSES, at 0x820000.
const std::string FUSE_RECORDS = ":02000004008278\n:03000000D9FFFF26\n";
const std::string END_OF_FILE = ":00000001FF\n";
const std::string APP_HEX = FLASH_RECORDS + END_OF_FILE;
const std::string APP_EEPROM_HEX = EEPROM_RECORDS + END_OF_FILE;

const Cells APP_FLASH = {{0, 0x940C}, {1, 0x002A}, {2, 0x2411}, {3, 0x1234}};
const Cells APP_EEPROM = {{0, 'l'}, {1, 'p'}, {2, 't'}, {3, 'p'}, {4, 'r'}, {5, 'o'}, {6, 'g'}};

// The program as avr-objcopy writes it without -j: flash from 0, .eeprom at 0x810000, and the
// fuses, which are not read.
const std::string WHOLE_HEX = FLASH_RECORDS + EEPROM_RECORDS + FUSE_RECORDS + END_OF_FILE;

const std::string BURNT = "writing Flash memory (0-3)\n.\nwriting EEPROM memory (0-6)\n.\n";

// The arguments for bash to run the script, which runs lptprog-sim as "$0" "$@" with args.
std::vector<std::string> in_shell(const std::string& script, std::vector<std::string> args)
{
    args.insert(args.begin(), {"-c", script, SIM});
    return args;
}

using ToolchainLoad = test::E2eTest;

TEST_P(ToolchainLoad, prints_ends_and_leaves_the_chip_as_expected)
{
    test::run_case(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Burns, ToolchainLoad,
    ::testing::Values(
        E2eCase("lp_and_le_burn_both_memories_of_one_elf_file")
            .given_file("app.elf", APP_ELF)
            .args({"-x1", "-ce", "-lp", "app.elf", "-le", "app.elf"})
            .out(FOUND + "Sending the chip ERASE command\n" + BURNT)
            .changes_chip({APP_FLASH, APP_EEPROM}),
        E2eCase("lp_and_le_burn_intel_hex_with_eeprom_at_its_link_address")
            .given_file("app.hex", APP_HEX)
            .given_file("app.eep", APP_EEPROM_HEX)
            .args({"-x1", "-lp", "app.hex", "-le", "app.eep"})
            .out(FOUND + BURNT)
            .changes_chip({APP_FLASH, APP_EEPROM}),
        E2eCase("menu_lp_and_le_take_the_toolchains_files")
            .given_file("app.elf", APP_ELF)
            .given_file("app.eep", APP_EEPROM_HEX)
            .args({"-x1"})
            .input("LP\napp.elf\nLE\napp.eep\nQ\n")
            .out(MENU_ENTRY + PROMPT +
                 "Enter input program ROM file name (.ROM): " + "writing Flash memory (0-3)\n.\n" +
                 PROMPT + "Enter input EEPROM file name (.EEP): writing EEPROM memory (0-6)\n.\n" +
                 PROMPT + "Reset is active\n")
            .changes_chip({APP_FLASH, APP_EEPROM}),
        // As the ROM file that lptprog-conv makes of it: the gap between the words is burnt
        // erased, which the chip cannot be polled for, so the delay covers the write cycle.
        E2eCase("gap_in_intel_hex_is_burnt_erased")
            .given_file("gap.hex", ":020000000C945E\n:020006001124C3\n:00000001FF\n")
            .args({"-x1000", "-lp", "gap.hex"})
            .out(FOUND + "writing Flash memory (0-3)\n.\n")
            .changes_chip({{{0, 0x940C}, {3, 0x2411}}, {}}),
        E2eCase("intel_hex_without_data_is_refused_for_program_memory")
            .given_file("empty.hex", ":00000001FF\n")
            .args({"-x1", "-lp", "empty.hex"})
            .out(FOUND)
            .err("empty.hex: no program memory data: no data record below 0x800000\n")
            .status(1),
        // Through a pipe, which cannot go back: the bytes read to tell the format are read again.
        E2eCase("elf_file_through_a_pipe")
            .run_by("/bin/bash")
            .given_file("app.elf", APP_ELF)
            .args(in_shell("cat app.elf | \"$0\" \"$@\"", {"-x1", "-lp", "/dev/stdin"}))
            .out(FOUND + "writing Flash memory (0-3)\n.\n")
            .changes_chip({APP_FLASH, {}}),
        E2eCase("intel_hex_after_blank_lines_through_a_pipe")
            .run_by("/bin/bash")
            .given_file("app.hex", "\r\n\r\n" + APP_HEX)
            .args(in_shell("cat app.hex | \"$0\" \"$@\"", {"-x1", "-lp", "/dev/stdin"}))
            .out(FOUND + "writing Flash memory (0-3)\n.\n")
            .changes_chip({APP_FLASH, {}}),
        // The blank that telling the format read is still there for the ROM file's reader,
        // which refuses the line as it stands.
        E2eCase("rom_file_that_starts_with_a_blank_through_a_pipe")
            .run_by("/bin/bash")
            .given_file("tab.rom", "\t0001a:abcd\r\n")
            .args(in_shell("cat tab.rom | \"$0\" \"$@\"", {"-x1", "-lp", "/dev/stdin"}))
            .out(FOUND + "Bad data at /dev/stdin line 1\n   Bad input : \t0001a:abcd\n")
            .status(1)),
    test::CaseName());

const std::string NO_EEPROM_DATA = ": no EEPROM data, the EEPROM is left as it is\n";
// EEPROM data that a load without any leaves in place.
const Cells OLD_EEPROM = {{0, 0x5A}, {511, 0xA5}};

INSTANTIATE_TEST_SUITE_P(
    WithoutEepromData, ToolchainLoad,
    ::testing::Values(E2eCase("le_of_a_program_without_eeprom_data_leaves_the_eeprom")
                          .given_file("app.elf", test::avr_gcc_program(TEXT, DATA, "").bytes())
                          .given_chip({{}, OLD_EEPROM})
                          .args({"-x1", "-lp", "app.elf", "-le", "app.elf"})
                          .out(FOUND + "writing Flash memory (0-3)\n.\napp.elf" + NO_EEPROM_DATA)
                          .changes_chip({APP_FLASH, {}}),
                      // avr-objcopy's .eep of an empty .eeprom.
                      E2eCase("le_of_intel_hex_without_data_leaves_the_eeprom")
                          .given_file("app.eep", ":00000001FF\n")
                          .given_chip({{}, OLD_EEPROM})
                          .args({"-x1", "-le", "app.eep", "-dd"})
                          .out(FOUND + "app.eep" + NO_EEPROM_DATA + "Device codes: 1e 93 01\n"),
                      E2eCase("menu_le_without_eeprom_data_leaves_the_eeprom")
                          .given_file("app.elf", test::avr_gcc_program(TEXT, DATA, "").bytes())
                          .given_chip({{}, OLD_EEPROM})
                          .args({"-x1"})
                          .input("LE\napp.elf\nQ\n")
                          .out(MENU_ENTRY + PROMPT +
                               "Enter input EEPROM file name (.EEP): app.elf" + NO_EEPROM_DATA +
                               PROMPT + "Reset is active\n"),
                      E2eCase("le_of_a_whole_program_hex_without_eeprom_data_leaves_the_eeprom")
                          .given_file("app.hex", FLASH_RECORDS + FUSE_RECORDS + END_OF_FILE)
                          .given_chip({{}, OLD_EEPROM})
                          .args({"-x1", "-lp", "app.hex", "-le", "app.hex"})
                          .out(FOUND + "writing Flash memory (0-3)\n.\napp.hex" + NO_EEPROM_DATA)
                          .changes_chip({APP_FLASH, {}})),
    test::CaseName());

// Each memory is read from its own window of avr-gcc's addresses, in ELF and in Intel HEX.
INSTANTIATE_TEST_SUITE_P(
    LinkedWindows, ToolchainLoad,
    ::testing::Values(
        E2eCase("lp_and_le_burn_both_memories_of_one_whole_program_hex")
            .given_file("app.hex", WHOLE_HEX)
            .args({"-x1", "-lp", "app.hex", "-le", "app.hex"})
            .out(FOUND + BURNT)
            .changes_chip({APP_FLASH, APP_EEPROM}),
        // avr-libc's FUSES lie right where the EEPROM's window ends.
        E2eCase("le_of_elf_takes_the_eeprom_beside_the_fuses")
            .given_file("app.elf",
                        [] {
                            test::ElfFile file = test::avr_gcc_program(TEXT, DATA, EEPROM_DATA);
                            file.segments.push_back(
                                ElfSegment(0x820000, std::string("\xD9\xFF\xFF", 3)));
                            return file.bytes();
                        }())
            .args({"-x1", "-le", "app.elf"})
            .out(FOUND + "writing EEPROM memory (0-6)\n.\n")
            .changes_chip({{}, APP_EEPROM}),
        // The top of the program memory's window is still program memory, beyond the chip.
        E2eCase("lp_of_elf_with_data_at_the_top_of_the_program_window_is_refused")
            .given_file("app.elf",
                        [] {
                            test::ElfFile file = test::avr_gcc_program(TEXT, DATA, EEPROM_DATA);
                            file.segments.push_back(ElfSegment(0x7FFFFF, "t"));
                            return file.bytes();
                        }())
            .args({"-x1", "-lp", "app.elf"})
            .out(FOUND)
            .err("app.elf: data beyond the device: address 0x7fffff, program memory holds 8192 "
                 "bytes\n")
            .status(1),
        E2eCase("lp_of_whole_program_hex_beyond_the_flash_is_refused")
            .given_file("app.hex", ":01200000AA35\n" + WHOLE_HEX)
            .args({"-x1", "-lp", "app.hex"})
            .out(FOUND)
            .err("app.hex line 1: data beyond the device: address 0x2000, program memory holds "
                 "8192 bytes\n")
            .status(1)),
    test::CaseName());

// avr-gcc's device note names the part the program was built for.
INSTANTIATE_TEST_SUITE_P(
    BuiltFor, ToolchainLoad,
    ::testing::Values(
        E2eCase("elf_built_for_another_part_is_burnt_after_a_line_naming_both")
            .given_file("app.elf",
                        test::built_for(test::avr_gcc_program(TEXT, DATA, ""), "atmega88").bytes())
            .args({"-x1", "-lp", "app.elf"})
            .out(FOUND + "writing Flash memory (0-3)\n.\n")
            .err("app.elf: built for the ATmega88, the chip is an AT90S8515\n")
            .changes_chip({APP_FLASH, {}}),
        E2eCase("elf_built_for_a_part_outside_the_table_is_named_as_noted")
            .given_file("app.elf", test::built_for(test::avr_gcc_program(TEXT, DATA, EEPROM_DATA),
                                                   "atmega2560")
                                       .bytes())
            .args({"-x1", "-le", "app.elf"})
            .out(FOUND + "writing EEPROM memory (0-6)\n.\n")
            .err("app.elf: built for the atmega2560, the chip is an AT90S8515\n")
            .changes_chip({{}, APP_EEPROM}),
        E2eCase("elf_built_for_the_chip_in_any_case_says_nothing")
            .given_file("app.elf",
                        test::built_for(test::avr_gcc_program(TEXT, DATA, ""), "AT90s8515").bytes())
            .args({"-x1", "-lp", "app.elf"})
            .out(FOUND + "writing Flash memory (0-3)\n.\n")
            .changes_chip({APP_FLASH, {}})),
    test::CaseName());

struct RefusedCase {
    const char* name;
    std::string file;
    // The one line of the report, after the file's name; for -le, le_report when it differs.
    std::string report;
    std::string le_report = "";
};

// -lp enters programming mode before it opens the file; -le once the file is open.
E2eCase refused_lp(const RefusedCase& c)
{
    return E2eCase(std::string("lp_") + c.name)
        .given_file("f", c.file)
        .args({"-x1", "-lp", "f"})
        .out(FOUND)
        .err("f" + c.report + "\n")
        .status(1);
}

E2eCase refused_le(const RefusedCase& c)
{
    return E2eCase(std::string("le_") + c.name)
        .given_file("f", c.file)
        .args({"-x1", "-le", "f", "-dd"})
        .out(FOUND + "Device codes: 1e 93 01\n")
        .err("f" + (c.le_report.empty() ? c.report : c.le_report) + "\n")
        .status(1);
}

ElfFile changed(void (*change)(ElfFile&))
{
    ElfFile file = test::avr_gcc_program(TEXT, DATA, EEPROM_DATA);
    change(file);
    return file;
}

ElfFile overlapping()
{
    ElfFile file = test::avr_gcc_program(TEXT, DATA, EEPROM_DATA);
    file.segments[1].address = 4;
    return file;
}

const RefusedCase refused_cases[] = {
    {"wrong_machine", changed([](ElfFile& f) { f.machine = EM_ARM; }).bytes(),
     ": not an AVR ELF file: machine 40, AVR's is 83 (EM_AVR)"},
    {"wrong_class", changed([](ElfFile& f) { f.elf_class = ELFCLASS64; }).bytes(),
     ": not an AVR ELF file: ELF class 2, AVR's is 1 (ELFCLASS32, 32-bit)"},
    {"truncated", APP_ELF.substr(0, APP_ELF.size() - 1),
     ": truncated ELF file: segment 2's data ends at offset 0xa3, the file at 0xa2"},
    {"overlapping", overlapping().bytes(), ": segments 0 and 1 overlap at address 0x0004"},
    {"huge_offset", changed([](ElfFile& f) {
                        f.segments[1].at_offset(0xFFFFFF00);
                        f.segments[2].at_offset(0xFFFFFF00);
                    }).bytes(),
     ": truncated ELF file: segment 1's data ends at offset 0xffffff02, the file at 0xa3"},
    {"huge_size", changed([](ElfFile& f) {
                      f.segments[0].sized(0x7FFFFFFF);
                      f.segments[2].sized(0x7FFFFFFF);
                  }).bytes(),
     ": truncated ELF file: segment 0's data ends at offset 0x80000093, the file at 0xa3"},
    {"beyond_the_chip", changed([](ElfFile& f) {
                            f.segments[1].address = 0x1FFF;
                            f.segments[2].address = 0x810200;
                        }).bytes(),
     ": data beyond the device: address 0x2000, program memory holds 8192 bytes",
     ": data beyond the device: address 0x810200, EEPROM holds 512 bytes"},
    {"bad_intel_hex", ":0400000001020304F3\n:00000001FF\n",
     " line 1: bad checksum: 0xf3, the record needs 0xf2"},
};

std::vector<E2eCase> refusals()
{
    std::vector<E2eCase> cases;
    for (const RefusedCase& c : refused_cases) {
        cases.push_back(refused_lp(c));
        cases.push_back(refused_le(c));
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Refusals, ToolchainLoad, ::testing::ValuesIn(refusals()),
                         test::CaseName());

INSTANTIATE_TEST_SUITE_P(
    EepromRefusals, ToolchainLoad,
    ::testing::Values(
        refused_lp({"no_flash_data", test::avr_gcc_program("", "", EEPROM_DATA).bytes(),
                    ": no program memory data: no loadable segment below 0x800000"}),
        refused_lp({"intel_hex_with_only_eeprom_data", APP_EEPROM_HEX,
                    ": no program memory data: no data record below 0x800000"}),
        refused_le({"eeprom_beyond_the_chip_in_a_whole_program_hex",
                    ":020000001234B8\n:02000004008179\n:010200005AA3\n:00000001FF\n",
                    " line 3: data beyond the device: address 0x810200, EEPROM holds 512 bytes"})),
    test::CaseName());

}  // namespace
}  // namespace lptprog
