// Runs of the built lptprog-sim on a bench of a part of each fuse family (tests/fuse_cases.h) and
// of every part of the programmer's table (tests/part_fuse_cases.h), with the fuses that the chip
// file keeps afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/chip.h"
#include "sim/chip_file.h"
#include "sim/part.h"
#include "tests/built_programs.h"
#include "tests/case_name.h"
#include "tests/fuse_cases.h"
#include "tests/part_fuse_cases.h"
#include "tests/part_images.h"
#include "tests/run_program.h"

namespace lptprog {
namespace {

using test::FuseCase;

class FuseRun : public ::testing::TestWithParam<FuseCase> {
protected:
    test::TempDir dir;
};

TEST_P(FuseRun, prints_returns_and_leaves_the_fuses_expected)
{
    const FuseCase& c = GetParam();
    std::vector<std::string> args = {"-x1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const test::RunResult result = test::run_program(
        LPTPROG_SIM_EXE, args, c.input,
        {{"LPTPROG_SIM_PART", c.part}, {"LPTPROG_SIM_CHIP", dir.file("t.chip")}}, dir.path());
    EXPECT_EQ(result.out, test::for_program(c.out, "lptprog-sim"));
    EXPECT_EQ(result.err, test::for_program(c.err, "lptprog-sim"));
    EXPECT_EQ(result.status, c.status);

    const sim::Part& part = *sim::find_part(c.part);
    sim::Chip chip(part);
    std::string error;
    ASSERT_TRUE(sim::load_chip_file(dir.file("t.chip"), chip, error)) << error;
    EXPECT_EQ(chip.fuses, test::fuses_after(c, part));
}

INSTANTIATE_TEST_SUITE_P(, FuseRun, ::testing::ValuesIn(test::fuse_cases), test::CaseName());
INSTANTIATE_TEST_SUITE_P(Parts, FuseRun, ::testing::ValuesIn(test::part_fuse_cases()),
                         test::CaseName());

// The per-part cases leave out a part whose factory fuses have no reading written out for them.
TEST(PartFuses, every_part_with_fuses_has_its_factory_reading_written_out)
{
    for (const char* name : test::programmer_parts()) {
        const sim::Part& part = *sim::find_part(name);
        if (!test::has_byte(part, sim::FUSE_LOW)) continue;
        EXPECT_NE(test::factory_fuses_of(part), nullptr)
            << name << ": " << test::fuse_bits_line(part, test::factory_values(part));
    }
}

}  // namespace
}  // namespace lptprog
