// Runs of the built lptprog-sim on a bench of each part of the programmer's table: the cases of
// tests/part_cases.h, which the real lptprog runs the same on the fake ppdev host; a file beyond
// a part's memory; and a chip whose codes are outside the table.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "device/part.h"
#include "sim/chip.h"
#include "sim/chip_file.h"
#include "tests/built_programs.h"
#include "tests/case_name.h"
#include "tests/part_cases.h"
#include "tests/part_images.h"
#include "tests/program_texts.h"
#include "tests/run_program.h"
#include "tests/scratch_folder.h"

namespace lptprog {
namespace {

using test::PartCase;
using test::PartRun;

// The AT90S8515's write cycle is timed by the delay units alone: a byte the chip reads as busy is
// waited out for 4 of them, which must cover its 4 ms on the bench.
std::string delay_factor(const char* part_name)
{
    return find_part_named(part_name)->waits.flash_us == 0 ? "-x1000" : "-x1";
}

// Runs the case's runs one after the other on one chip file and checks what each prints and
// returns, then the files saved and the chip left.
void run_on_bench(const PartCase& c)
{
    const test::ScratchFolder dir;
    const std::string chip_path = dir.file("case.chip");
    std::string error;
    ASSERT_TRUE(bench::save_chip_file(chip_path, c.chip_before, error)) << error;
    for (const auto& [name, contents] : c.files_before) test::write_file(dir.file(name), contents);
    for (const PartRun& run : c.runs) {
        std::vector<std::string> args = {delay_factor(c.part)};
        args.insert(args.end(), run.args.begin(), run.args.end());
        const test::RunResult result = test::run_program(
            LPTPROG_SIM_EXE, args, run.input,
            {{"LPTPROG_SIM_PART", c.part}, {"LPTPROG_SIM_CHIP", chip_path}}, dir.path());
        EXPECT_EQ(result.out, run.out);
        EXPECT_EQ(result.err, run.err);
        EXPECT_EQ(result.status, run.status);
        if (run.lock_bits) {
            bench::Chip now(*bench::find_part(c.part));
            ASSERT_TRUE(bench::load_chip_file(chip_path, now, error)) << error;
            EXPECT_EQ(now.lock_bits, *run.lock_bits);
        }
    }
    for (const auto& [name, contents] : c.files_after) {
        EXPECT_EQ(test::read_file(dir.file(name)), contents) << name;
    }
    bench::Chip left(*bench::find_part(c.part));
    ASSERT_TRUE(bench::load_chip_file(chip_path, left, error)) << error;
    EXPECT_EQ(left, c.chip_after);
}

class BenchPart : public ::testing::TestWithParam<const char*> {};

TEST_P(BenchPart, erase_burn_save_codes_and_last_cells_leave_exactly_the_expected_chip)
{
    run_on_bench(test::burn_case(GetParam()));
}

TEST_P(BenchPart, menu_rows_leave_exactly_the_expected_chip)
{
    run_on_bench(test::menu_case(GetParam()));
}

TEST_P(BenchPart, lock_bits_leave_the_memories_and_warn_where_the_lock_byte_is_read)
{
    run_on_bench(test::lock_case(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Parts, BenchPart, ::testing::ValuesIn(test::programmer_parts()),
                         [](const auto& part_name) { return std::string(part_name.param); });

// A file with a cell beyond the part's memory is refused as on the AT90S8515, and the report
// names the part; -le has asked the chip before it reads the file.
TEST(PartFile, beyond_the_parts_memory_is_refused_naming_the_part)
{
    const test::ScratchFolder dir;
    test::write_file(dir.file("p.rom"), "0001ff:1234\r\n000200:5678\r\n");
    test::write_file(dir.file("e.eep"), "0400:12\r\n");
    const test::RunResult run =
        test::run_program(LPTPROG_SIM_EXE, {"-x1", "-le", "e.eep", "-lp", "p.rom"}, "",
                          {{"LPTPROG_SIM_PART", "ATtiny13"}}, dir.path());
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, test::FOUND +
                           "Bad address at e.eep line 1\n   Bad input : 0400:12\n"
                           "   Bad addr  : 0x400 (expected 0...63 on the ATtiny13)\n"
                           "Bad address at p.rom line 2\n   Bad input : 000200:5678\n"
                           "   Bad addr  : 0x200 (expected 0...511 on the ATtiny13)\n");
}

// A chip whose codes are outside the table (here an ATmega2560's) is programmed as before (its
// erase timed by the delay units alone), after one line that says so.
TEST(UnknownPart, is_named_by_its_codes_once_and_programmed_as_an_at90s8515)
{
    const test::ScratchFolder dir;
    const test::RunResult run = test::run_program(
        LPTPROG_SIM_EXE, {"-dd", "-ce", "-dd"}, "",
        {{"LPTPROG_SIM_PART", "ATmega328P"}, {"LPTPROG_SIM_FAULT", "codes=0x1e9801"}}, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, test::FOUND + "Device codes: 1e 98 01\nSending the chip ERASE command\n" +
                           "Device codes: 1e 98 01\n");
    EXPECT_EQ(run.err, "Unknown part with device codes 1e 98 01: programmed as an AT90S8515\n");
}

// EEPROM pages through the built programs: the chip holds exactly the file afterwards, after an
// erase in the same run, with lptprog-ee over bytes that hold their values, on a part with byte
// writes only, and with write cycles slower than the datasheet's; a byte the chip does not take
// is reported as a byte write reports it.
struct EepromRunCase {
    const char* name;
    const char* program;
    const char* part;
    const char* fault;
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status;
    // The chip's EEPROM before and after: erased but for these bytes.
    std::vector<std::pair<std::uint16_t, std::uint8_t>> before;
    std::vector<std::pair<std::uint16_t, std::uint8_t>> after;
};

void PrintTo(const EepromRunCase& c, std::ostream* os)
{
    *os << c.name;
}

// Bytes 0 to 9: the first page but its 0xFF, the second page all 0xFF, two of the third.
const char EEP_FILE[] =
    "0000:11\r\n0001:ff\r\n0002:22\r\n0003:33\r\n0004:ff\r\n0005:ff\r\n0006:ff\r\n"
    "0007:ff\r\n0008:44\r\n0009:55\r\n";
const std::vector<std::pair<std::uint16_t, std::uint8_t>> EEP_BYTES = {
    {0, 0x11}, {2, 0x22}, {3, 0x33}, {8, 0x44}, {9, 0x55}};
const std::string EEP_BURN = "writing EEPROM memory (0-9)\n.\n";
const std::string ERASE_LINE = "Sending the chip ERASE command\n";

const EepromRunCase eeprom_run_cases[] = {
    {"attiny85_after_an_erase",
     LPTPROG_SIM_EXE,
     "ATtiny85",
     "",
     {"-ce", "-le", "e.eep"},
     test::FOUND + ERASE_LINE + EEP_BURN,
     "",
     0,
     {{1, 0x66}, {5, 0x77}, {12, 0x88}},
     EEP_BYTES},
    {"atmega328p_over_held_bytes",
     LPTPROG_SIM_EXE,
     "ATmega328P",
     "",
     {"-le", "e.eep"},
     test::FOUND + EEP_BURN,
     "",
     0,
     {{1, 0x66}, {5, 0x77}, {12, 0x88}},
     {{0, 0x11}, {2, 0x22}, {3, 0x33}, {8, 0x44}, {9, 0x55}, {12, 0x88}}},
    {"lptprog_ee_attiny85_over_held_bytes",
     LPTPROG_EE_SIM_EXE,
     "ATtiny85",
     "",
     {"-le", "e.eep"},
     test::FOUND + EEP_BURN,
     "",
     0,
     {{0, 0x11}, {4, 0x99}, {9, 0x55}},
     {{0, 0x11}, {2, 0x22}, {3, 0x33}, {8, 0x44}, {9, 0x55}}},
    {"atmega8_byte_writes",
     LPTPROG_SIM_EXE,
     "ATmega8",
     "",
     {"-ce", "-le", "e.eep"},
     test::FOUND + ERASE_LINE + EEP_BURN,
     "",
     0,
     {{1, 0x66}},
     EEP_BYTES},
    {"attiny85_write_cycles_at_150_percent",
     LPTPROG_SIM_EXE,
     "ATtiny85",
     "write-cycle=150",
     {"-le", "e.eep"},
     test::FOUND + EEP_BURN,
     "",
     0,
     {},
     EEP_BYTES},
    {"attiny85_stuck_byte",
     LPTPROG_EE_SIM_EXE,
     "ATtiny85",
     "stuck-eeprom=3",
     {"-le", "e.eep"},
     test::FOUND + EEP_BURN,
     "Error! Write to EEPROM memory byte 0x003 failed! (0xff!=0x33)\n",
     1,
     {},
     {{0, 0x11}, {2, 0x22}}},
};

class EepromRun : public ::testing::TestWithParam<EepromRunCase> {};

TEST_P(EepromRun, leaves_exactly_the_file_in_the_eeprom)
{
    const EepromRunCase& c = GetParam();
    const bench::Part& part = *bench::find_part(c.part);
    const test::ScratchFolder dir;
    const std::string chip_path = dir.file("case.chip");
    bench::Chip before(part);
    for (const auto& [address, value] : c.before) before.eeprom[address] = value;
    std::string error;
    ASSERT_TRUE(bench::save_chip_file(chip_path, before, error)) << error;
    test::write_file(dir.file("e.eep"), EEP_FILE);
    std::vector<std::string> args = {"-x1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const test::RunResult result = test::run_program(c.program, args, "",
                                                     {{"LPTPROG_SIM_PART", c.part},
                                                      {"LPTPROG_SIM_CHIP", chip_path},
                                                      {"LPTPROG_SIM_FAULT", c.fault}},
                                                     dir.path());
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
    bench::Chip left(part);
    ASSERT_TRUE(bench::load_chip_file(chip_path, left, error)) << error;
    bench::Chip expected(part);
    for (const auto& [address, value] : c.after) expected.eeprom[address] = value;
    EXPECT_EQ(left.eeprom, expected.eeprom);
}

INSTANTIATE_TEST_SUITE_P(Cases, EepromRun, ::testing::ValuesIn(eeprom_run_cases), test::CaseName());

}  // namespace
}  // namespace lptprog
