// Runs of the built lptprog-sim on a bench of each part of the programmer's table: the cases of
// tests/part_cases.h, which the real lptprog runs the same on the fake ppdev host; a file beyond
// a part's memory; and a chip whose codes are outside the table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/part.h"
#include "sim/chip.h"
#include "sim/chip_file.h"
#include "tests/built_programs.h"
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

}  // namespace
}  // namespace lptprog
