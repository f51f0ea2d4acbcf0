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
#include "tests/scratch_folder.h"

namespace lptprog {
namespace {

using test::FuseCase;

// Runs the case in `dir` and checks what it prints, returns and leaves on the chip.
void run_on_bench(const FuseCase& c, const test::ScratchFolder& dir)
{
    std::vector<std::string> args = {"-x1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const test::RunResult result = test::run_program(
        LPTPROG_SIM_EXE, args, c.input,
        {{"LPTPROG_SIM_PART", c.part}, {"LPTPROG_SIM_CHIP", dir.file(c.name + ".chip")}},
        dir.path());
    EXPECT_EQ(result.out, test::for_program(c.out, "lptprog-sim"));
    EXPECT_EQ(result.err, test::for_program(c.err, "lptprog-sim"));
    EXPECT_EQ(result.status, c.status);

    const bench::Part& part = *bench::find_part(c.part);
    bench::Chip chip(part);
    std::string error;
    ASSERT_TRUE(bench::load_chip_file(dir.file(c.name + ".chip"), chip, error)) << error;
    EXPECT_EQ(chip.fuses, test::fuses_after(c, part));
}

class FuseRun : public ::testing::TestWithParam<FuseCase> {
protected:
    test::ScratchFolder dir;
};

TEST_P(FuseRun, prints_returns_and_leaves_the_fuses_expected)
{
    run_on_bench(GetParam(), dir);
}

INSTANTIATE_TEST_SUITE_P(, FuseRun, ::testing::ValuesIn(test::fuse_cases), test::CaseName());

// Each part's cases in one test: a new chip for each run.
class PartFuseRuns : public ::testing::TestWithParam<const char*> {
protected:
    test::ScratchFolder dir;
};

TEST_P(PartFuseRuns, show_write_and_refuse_as_the_bench_expects)
{
    const std::vector<FuseCase> cases = test::part_fuse_cases(GetParam());
    ASSERT_FALSE(cases.empty()) << "no reading written out for its factory fuses";
    for (const FuseCase& c : cases) {
        SCOPED_TRACE(c.name);
        run_on_bench(c, dir);
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, PartFuseRuns, ::testing::ValuesIn(test::programmer_parts()),
                         [](const auto& part_name) { return std::string(part_name.param); });

}  // namespace
}  // namespace lptprog
