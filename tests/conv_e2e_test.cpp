// Runs of lptprog-conv: the usage, both directions for both memories with the exact files
// written, ELF input, every way a run refuses or fails without touching its output, and
// --compare's answers.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/built_programs.h"
#include "tests/case_name.h"
#include "tests/elf_builder.h"
#include "tests/program_texts.h"
#include "tests/run_program.h"
#include "tests/scratch_folder.h"

namespace lptprog {
namespace {

using test::RunResult;
using test::ScratchFolder;

const std::string& CHECKED = test::CONV_DEFAULT_PART;

const std::string USAGE =
    "Usage: lptprog-conv [-e] [-p PART] IN OUT\n"
    "       lptprog-conv [-e] [-p PART] --compare A B\n"
    "Converts Intel HEX to a ROM file (program memory) or, with -e, an EEP file\n"
    "(EEPROM), or such a file to Intel HEX: the input's content decides which.\n"
    "--compare: status 0 when A and B, in any of these formats, hold the same\n"
    "image, 1 when they differ.\n"
    "-p: the part whose memory the images must fit, by its name (ATmega328P);\n"
    "the AT90S8515 without it.\n";

// Words 0 and 1 whole, word 4 by its low byte only: avr-objcopy ends a section of odd length
// this way.
const std::string GAPPED_HEX = ":040000000CC0FFCF62\n:01000800AA4D\n:00000001FF\n";
const std::string GAPPED_ROM =
    "000000:c00c\r\n000001:cfff\r\n000002:ffff\r\n000003:ffff\r\n000004:ffaa\r\n";

class ConvRun : public ::testing::Test {
protected:
    RunResult run(const std::vector<std::string>& args)
    {
        return test::run_program(LPTPROG_CONV_EXE, args, "", {}, dir.path());
    }
    void write(const std::string& name, const std::string& contents)
    {
        test::write_file(dir.file(name), contents);
    }
    std::string read(const std::string& name) { return test::read_file(dir.file(name)); }
    bool exists(const std::string& name) { return std::filesystem::exists(dir.file(name)); }

    ScratchFolder dir;
};

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
};

void PrintTo(const UsageCase& c, std::ostream* os)
{
    *os << c.name;
}

const UsageCase usage_cases[] = {
    {"no_argument", {}},
    {"one_file", {"in.hex"}},
    {"three_files", {"in.hex", "out.rom", "more.rom"}},
    {"unknown_option", {"-x", "in.hex", "out.rom"}},
    {"option_twice", {"-e", "-e", "in.hex", "out.eep"}},
    {"option_after_a_file", {"in.hex", "-e", "out.eep"}},
    {"compare_with_one_file", {"--compare", "a.hex"}},
    {"part_without_a_name", {"in.hex", "out.rom", "-p"}},
    {"part_twice", {"-p", "ATtiny85", "-p", "ATtiny85", "in.hex", "out.rom"}},
};

class ConvUsage : public ConvRun, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(ConvUsage, prints_the_usage_with_status_2)
{
    write("in.hex", GAPPED_HEX);
    const RunResult result = run(GetParam().args);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, USAGE);
    EXPECT_EQ(result.status, 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConvUsage, ::testing::ValuesIn(usage_cases), test::CaseName());

TEST_F(ConvRun, help_and_version_answer_on_standard_output_with_status_0)
{
    RunResult result = run({"--help"});
    EXPECT_EQ(result.out, USAGE);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);

    result = run({"--version"});
    EXPECT_EQ(result.out, std::string("lptprog-conv ") + LPTPROG_VERSION + "\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
}

TEST_F(ConvRun, hex_becomes_a_rom_file_with_erased_gaps)
{
    write("in.hex", GAPPED_HEX);
    const RunResult result = run({"in.hex", "out.rom"});
    EXPECT_EQ(result.out, CHECKED + "Program memory file out.rom written (0-4)\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read("out.rom"), GAPPED_ROM);
}

TEST_F(ConvRun, rom_file_becomes_hex)
{
    // As srec_cat writes it: upper case, LF line ends.
    write("in.rom",
          "000000:C00C\n000001:CFFF\n000002:0000\n000003:1234\n"
          "000004:5678\n000005:9ABC\n000006:DEF0\n000007:0102\n000008:0304\n");
    const RunResult result = run({"in.rom", "out.hex"});
    EXPECT_EQ(result.out, CHECKED + "Intel HEX file out.hex written (18 data bytes)\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read("out.hex"),
              ":100000000CC0FFCF000034127856BC9AF0DE02011B\n"
              ":020010000403E7\n"
              ":00000001FF\n");
}

TEST_F(ConvRun, hex_becomes_an_eep_file_and_back)
{
    write("in.hex", ":07000000EFBE01020304053D\n:0101FF005AA5\n:00000001FF\n");
    RunResult result = run({"-e", "in.hex", "out.eep"});
    EXPECT_EQ(result.out, CHECKED + "EEPROM file out.eep written (0-511)\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    std::string eep =
        "0000:ef\r\n0001:be\r\n0002:01\r\n0003:02\r\n0004:03\r\n0005:04\r\n0006:05\r\n";
    for (int address = 7; address < 0x1FF; ++address) {
        char line[16];
        std::snprintf(line, sizeof line, "%04x:ff\r\n", address);
        eep += line;
    }
    eep += "01ff:5a\r\n";
    EXPECT_EQ(read("out.eep"), eep);

    result = run({"-e", "out.eep", "back.hex"});
    EXPECT_EQ(result.out, CHECKED + "Intel HEX file back.hex written (512 data bytes)\n");
    EXPECT_EQ(result.status, 0);
    const std::string back = read("back.hex");
    EXPECT_EQ(back.substr(0, 44), ":10000000EFBE0102030405FFFFFFFFFFFFFFFFFF3D\n");
    EXPECT_EQ(back.substr(back.size() - 56),
              ":1001F000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF5AB4\n:00000001FF\n");
}

TEST_F(ConvRun, hex_without_data_becomes_an_empty_file)
{
    write("in.hex", ":00000001FF\n");
    const RunResult result = run({"-e", "in.hex", "out.eep"});
    EXPECT_EQ(result.out, CHECKED + "EEPROM file out.eep written (no data: empty file)\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read("out.eep"), "");
}

TEST_F(ConvRun, what_editors_and_dos_tools_add_is_taken)
{
    // A byte order mark, blank lines, blanks and tabs around records, CR alone as the line end,
    // and the DOS end mark.
    write("in.hex", "\xEF\xBB\xBF\r\r  :040000000CC0FFCF62\t\r:01000800AA4D \r:00000001FF\r\x1A");
    const RunResult result = run({"in.hex", "out.rom"});
    EXPECT_EQ(result.out, CHECKED + "Program memory file out.rom written (0-4)\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read("out.rom"), GAPPED_ROM);
}

TEST_F(ConvRun, empty_rom_file_becomes_hex_with_only_its_end)
{
    write("in.rom", "");
    const RunResult result = run({"in.rom", "out.hex"});
    EXPECT_EQ(result.out, CHECKED + "Intel HEX file out.hex written (0 data bytes)\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read("out.hex"), ":00000001FF\n");
}

// avr-gcc's program: .text, the initial values of .data behind it, and .eeprom.
const std::string APP_ELF =
    test::avr_gcc_program(std::string("\x0c\xc0\xff\xcf", 4), "\x34\x12", "lptprog").bytes();

TEST_F(ConvRun, elf_becomes_a_rom_file_or_with_e_an_eep_file)
{
    write("app.elf", APP_ELF);
    RunResult result = run({"app.elf", "out.rom"});
    EXPECT_EQ(result.out, CHECKED + "Program memory file out.rom written (0-2)\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read("out.rom"), "000000:c00c\r\n000001:cfff\r\n000002:1234\r\n");

    result = run({"-e", "app.elf", "out.eep"});
    EXPECT_EQ(result.out, CHECKED + "EEPROM file out.eep written (0-6)\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read("out.eep"),
              "0000:6c\r\n0001:70\r\n0002:74\r\n0003:70\r\n0004:72\r\n0005:6f\r\n0006:67\r\n");
}

struct RefusedCase {
    const char* name;
    std::vector<std::string> args;
    const char* input_name;
    std::string input;
    std::string out;
    std::string err;
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

const RefusedCase refused_cases[] = {
    {"bad_checksum",
     {"in.hex", "out.rom"},
     "in.hex",
     ":020000001234B8\n:0400000001020304F3\n:00000001FF\n",
     CHECKED,
     "lptprog-conv: in.hex line 2: bad checksum: 0xf3, the record needs 0xf2\n"},
    {"eeprom_beyond_the_device",
     {"-e", "in.hex", "out.rom"},
     "in.hex",
     ":02000004008179\n:01000000AA55\n:00000001FF\n",
     CHECKED,
     "lptprog-conv: in.hex line 2: data beyond the device: address 0x810000, EEPROM holds 512 "
     "bytes (avr-gcc links .eeprom at 0x810000; avr-objcopy --change-section-lma .eeprom=0 moves "
     "it to 0)\n"},
    {"hex_cut_short",
     {"in.hex", "out.rom"},
     "in.hex",
     ":020000001234B8\n",
     CHECKED,
     "lptprog-conv: in.hex line 2: no end-of-file record\n"},
    // The programmer's own report of a bad ROM line, led by this program's name on the error
    // stream as its other reports.
    {"bad_rom_line",
     {"in.rom", "out.hex"},
     "in.rom",
     "000000:c00c\r\n0000:12\r\n",
     CHECKED,
     "lptprog-conv: Bad data at in.rom line 2\n   Bad input : 0000:12\n"
     "   Bad len   : 7 (expected 11)\n"},
    {"eep_value_beyond_a_byte",
     {"-e", "in.eep", "out.hex"},
     "in.eep",
     "0000:12\r\n001:123\r\n",
     CHECKED,
     "lptprog-conv: Bad value at in.eep line 2\n   Bad input : 001:123\n"
     "   Bad value : 0x123 (expected 0x0...0xff)\n"},
    {"elf_of_another_machine",
     {"app.elf", "out.rom"},
     "app.elf",
     test::avr_gcc_program("text", "", "").bytes().replace(18, 1, 1, '\x3e'),
     CHECKED,
     "lptprog-conv: app.elf: not an AVR ELF file: machine 62, AVR's is 83 (EM_AVR)\n"},
    {"elf_without_eeprom_data",
     {"-e", "app.elf", "out.rom"},
     "app.elf",
     test::avr_gcc_program("text", "", "").bytes(),
     CHECKED,
     "lptprog-conv: app.elf: no EEPROM data: no loadable segment at 0x810000 (.eeprom)\n"},
    {"missing_input",
     {"nothing.hex", "out.rom"},
     "in.hex",
     "",
     CHECKED,
     "lptprog-conv: nothing.hex: No such file or directory\n"},
    // Every failed save is reported as the programmer reports its own.
    {"hex_into_a_missing_folder",
     {"in.rom", "no/out.hex"},
     "in.rom",
     "000000:c00c\r\n",
     CHECKED,
     "lptprog-conv: Cannot open output file no/out.hex!\nno/out.hex: No such file or directory\n"},
    {"rom_into_a_missing_folder",
     {"in.hex", "no/out.rom"},
     "in.hex",
     GAPPED_HEX,
     CHECKED,
     "lptprog-conv: Cannot open output file no/out.rom!\nno/out.rom: No such file or directory\n"},
    {"hex_to_a_full_device",
     {"in.rom", "/dev/full"},
     "in.rom",
     "000000:c00c\r\n",
     CHECKED,
     "lptprog-conv: Cannot write output file /dev/full!\n/dev/full: No space left on device\n"},
    {"rom_to_a_full_device",
     {"in.hex", "/dev/full"},
     "in.hex",
     GAPPED_HEX,
     CHECKED,
     "lptprog-conv: Cannot write output file /dev/full!\n/dev/full: No space left on device\n"},
    // With -p the image must fit that part's memory, and the report names the part.
    {"hex_beyond_the_parts_flash",
     {"-p", "ATmega328P", "in.hex", "out.rom"},
     "in.hex",
     ":027FFE00AA5582\n:01800000AAD5\n:00000001FF\n",
     "",
     "lptprog-conv: in.hex line 2: data beyond the device: address 0x8000, program memory holds "
     "32768 bytes on the ATmega328P\n"},
    {"eep_beyond_the_parts_eeprom",
     {"-e", "-p", "attiny13", "in.eep", "out.hex"},
     "in.eep",
     "003f:12\r\n0040:34\r\n",
     "",
     "lptprog-conv: Bad address at in.eep line 2\n   Bad input : 0040:34\n"
     "   Bad addr  : 0x40 (expected 0...63 on the ATtiny13)\n"},
};

class ConvRefused : public ConvRun, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(ConvRefused, reports_with_status_1_and_leaves_the_output_alone)
{
    const RefusedCase& c = GetParam();
    write(c.input_name, c.input);
    write("out.rom", "old\n");
    const RunResult result = run(c.args);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(read("out.rom"), "old\n");
    EXPECT_FALSE(exists("out.hex"));
    EXPECT_FALSE(exists("out.eep"));
}

INSTANTIATE_TEST_SUITE_P(Cases, ConvRefused, ::testing::ValuesIn(refused_cases), test::CaseName());

// The part's name in any case; the largest part's last word and its HEX beyond 64 KiB.
TEST_F(ConvRun, part_sets_the_memory_the_image_must_fit)
{
    write("in.hex", ":027FFE00AA5582\n:00000001FF\n");
    RunResult result = run({"-p", "atmega328P", "in.hex", "out.rom"});
    EXPECT_EQ(result.out, "Program memory file out.rom written (16383-16383)\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read("out.rom"), "003fff:55aa\r\n");

    write("in.rom", "00ffff:1234\r\n");
    result = run({"-p", "ATmega1284P", "in.rom", "out.hex"});
    EXPECT_EQ(result.out, "Intel HEX file out.hex written (2 data bytes)\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read("out.hex"), ":020000040001F9\n:02FFFE003412BB\n:00000001FF\n");
}

TEST_F(ConvRun, unknown_part_is_refused_with_the_names_of_the_parts)
{
    write("in.hex", GAPPED_HEX);
    const RunResult result = run({"-p", "ATmega2560", "in.hex", "out.rom"});
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "lptprog-conv: unknown part \"ATmega2560\" (the parts are AT90S8515, AT90S8535, "
              "AT90S2313, AT90S1200, AT90S4433, ATmega8515, ATmega8535, ATmega8, ATmega16, "
              "ATmega32, ATmega48, ATmega48P, ATmega88, ATmega88P, ATmega168, ATmega168P, "
              "ATmega328, ATmega328P, ATmega164P, ATmega324P, ATmega644P, ATmega1284P, ATtiny13, "
              "ATtiny25, ATtiny45, ATtiny85, ATtiny24, ATtiny44, ATtiny84, ATtiny2313)\n");
    EXPECT_EQ(result.status, 2);
    EXPECT_FALSE(exists("out.rom"));
}

// The output would replace the input with the image in the other format.
TEST_F(ConvRun, input_as_output_is_refused_under_any_of_its_names)
{
    write("in.hex", GAPPED_HEX);
    std::filesystem::create_hard_link(dir.file("in.hex"), dir.file("hard.hex"));
    std::filesystem::create_symlink("in.hex", dir.file("soft.rom"));
    for (const std::string output : {"in.hex", "./in.hex", "hard.hex", "soft.rom"}) {
        SCOPED_TRACE(output);
        const RunResult result = run({"in.hex", output});
        EXPECT_EQ(result.out, CHECKED);
        EXPECT_EQ(result.err, "lptprog-conv: in.hex and " + output + " are the same file\n");
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(read("in.hex"), GAPPED_HEX);
    }
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("soft.rom")));
}

TEST_F(ConvRun, input_that_cannot_be_an_image_is_refused)
{
    std::filesystem::create_directory(dir.file("folder.hex"));
    RunResult result = run({"folder.hex", "out.rom"});
    EXPECT_EQ(result.out, CHECKED);
    EXPECT_EQ(result.err, "lptprog-conv: folder.hex: Is a directory\n");
    EXPECT_EQ(result.status, 1);

    // Far beyond any Intel HEX text of the chip: refused before it is all in memory.
    write("huge.hex", ":" + std::string(1u << 20, '0'));
    result = run({"huge.hex", "out.rom"});
    EXPECT_EQ(result.out, CHECKED);
    EXPECT_EQ(result.err,
              "lptprog-conv: huge.hex: more than 1048576 bytes, too large for an Intel HEX file\n");
    EXPECT_EQ(result.status, 1);

    write("huge.elf", APP_ELF + std::string(1u << 24, '\0'));
    result = run({"huge.elf", "out.rom"});
    EXPECT_EQ(result.out, CHECKED);
    EXPECT_EQ(result.err,
              "lptprog-conv: huge.elf: more than 16777216 bytes, too large for an AVR ELF file\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_FALSE(exists("out.rom"));
}

TEST_F(ConvRun, compare_answers_0_for_the_same_image_in_two_formats)
{
    write("a.hex", GAPPED_HEX);
    // As -sp saves it, without the trailing erased words; word 4's erased high byte is given.
    write("b.rom", "000000:c00c\r\n000001:cfff\r\n000002:ffff\r\n000003:ffff\r\n000004:ffaa\r\n");
    RunResult result = run({"--compare", "a.hex", "b.rom"});
    EXPECT_EQ(result.out, CHECKED + "a.hex and b.rom hold the same program memory\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);

    write("app.elf", APP_ELF);
    write("app.hex", ":060000000CC0FFCF34121A\n:00000001FF\n");
    result = run({"--compare", "app.elf", "app.hex"});
    EXPECT_EQ(result.out, CHECKED + "app.elf and app.hex hold the same program memory\n");
    EXPECT_EQ(result.status, 0);
}

TEST_F(ConvRun, compare_answers_1_with_the_differences)
{
    write("a.eep", "0000:6c\r\n0001:70\r\n");
    write("b.hex", ":020000006C7121\n:0101FF005AA5\n:00000001FF\n");
    const RunResult result = run({"--compare", "-e", "a.eep", "b.hex"});
    EXPECT_EQ(result.out, CHECKED +
                              "a.eep and b.hex differ in EEPROM:\n"
                              "  0001: 70 71\n"
                              "  01ff: ff 5a\n"
                              "2 bytes differ\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 1);
}

TEST_F(ConvRun, compare_answers_2_when_a_file_is_refused)
{
    write("a.hex", GAPPED_HEX);
    write("b.hex", ":020000001234B9\n:00000001FF\n");
    const RunResult result = run({"--compare", "a.hex", "b.hex"});
    EXPECT_EQ(result.out, CHECKED);
    EXPECT_EQ(result.err,
              "lptprog-conv: b.hex line 1: bad checksum: 0xb9, the record needs 0xb8\n");
    EXPECT_EQ(result.status, 2);
}

}  // namespace
}  // namespace lptprog
