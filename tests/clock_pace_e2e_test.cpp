// Runs of the built lptprog-sim on an ATtiny85 whose fuses choose its clock: the SCK pace that the
// fuses allow after each entry, the crawl that reaches a chip too slow for the default pace, and
// LPTPROG_TARGET_CLOCK, which wins over the fuses. The bench's chip garbles at a pace too fast
// for its clock, so a run that succeeds kept to it.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "sim/chip.h"
#include "sim/chip_file.h"
#include "sim/part.h"
#include "tests/attiny85_texts.h"
#include "tests/built_programs.h"
#include "tests/case_name.h"
#include "tests/program_texts.h"
#include "tests/run_program.h"
#include "tests/scratch_folder.h"

namespace lptprog {
namespace {

using test::ERASE;
using test::FOUND;
using test::PACE_VARIABLE_128_KHZ;
using test::T85_FUSES_128_KHZ;
using test::T85_FUSES_1_MHZ;
using test::T85_FUSES_8_MHZ;
using test::T85_PACE_128_KHZ;
using test::T85_PACE_1_MHZ;
using test::T85_PACE_8_MHZ;

// One run on the chip the runs before it left, and what it prints; each ends with status 0.
struct PaceRun {
    std::vector<std::string> args;
    std::string out;
};

struct PaceCase {
    std::string name;
    // LPTPROG_TARGET_CLOCK; unset when empty.
    std::string target_clock;
    std::vector<PaceRun> runs;
    // Flash word 0 afterwards.
    std::uint16_t word_0;
};

void PrintTo(const PaceCase& c, std::ostream* out)
{
    *out << c.name;
}

class ClockPaceRun : public ::testing::TestWithParam<PaceCase> {
protected:
    test::ScratchFolder dir;
};

TEST_P(ClockPaceRun, paces_sck_as_the_fuses_allow)
{
    const PaceCase& c = GetParam();
    std::vector<std::pair<std::string, std::string>> env = {
        {"LPTPROG_SIM_PART", "ATtiny85"}, {"LPTPROG_SIM_CHIP", dir.file("t85.chip")}};
    if (!c.target_clock.empty()) env.emplace_back("LPTPROG_TARGET_CLOCK", c.target_clock);
    for (const PaceRun& run : c.runs) {
        const test::RunResult result =
            test::run_program(LPTPROG_SIM_EXE, run.args, "", env, dir.path());
        EXPECT_EQ(result.out, run.out);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
    }
    bench::Chip chip(*bench::find_part("ATtiny85"));
    std::string error;
    ASSERT_TRUE(bench::load_chip_file(dir.file("t85.chip"), chip, error)) << error;
    EXPECT_EQ(chip.flash[0], c.word_0);
}

INSTANTIATE_TEST_SUITE_P(
    , ClockPaceRun,
    ::testing::Values(
        PaceCase{"factory_fuses_keep_the_default_phase",
                 "",
                 {{{"-x1", "-df"}, FOUND + T85_FUSES_1_MHZ + T85_PACE_1_MHZ}},
                 0xFFFF},
        // The chip takes its new fuses when it is reset: the erase's entry paces it faster.
        PaceCase{"undivided_rc_paces_faster_from_the_next_entry",
                 "",
                 {{{"-x1", "-wf", "e2", "df", "ff", "-ce", "-ap", "0", "1234", "-df"},
                   FOUND + T85_FUSES_8_MHZ + ERASE + T85_FUSES_8_MHZ + T85_PACE_8_MHZ}},
                 0x1234},
        // Slower fuses slow the pace at once; the erase's entry finds the chip on its new clock.
        PaceCase{"slower_fuses_slow_the_pace_before_the_erase_and_the_write",
                 "",
                 {{{"-x1", "-wf", "e4", "df", "ff", "-ce", "-ap", "0", "1234", "-df"},
                   FOUND + T85_FUSES_128_KHZ + ERASE + T85_FUSES_128_KHZ + T85_PACE_128_KHZ}},
                 0x1234},
        // Too slow for the default pace: the crawl reaches it, then its fuses pace it.
        PaceCase{
            "chip_on_128_khz_enters_at_the_crawl_and_is_paced_by_its_fuses",
            "",
            {{{"-x1", "-wf", "e4", "df", "ff"}, FOUND + T85_FUSES_128_KHZ},
             {{"-x1", "-ap", "0", "1234", "-df"}, FOUND + T85_FUSES_128_KHZ + T85_PACE_128_KHZ}},
            0x1234},
        PaceCase{"target_clock_variable_wins_over_the_fuses",
                 "128k",
                 {{{"-x1", "-wf", "e2", "df", "ff", "-ce", "-df"},
                   FOUND + T85_FUSES_8_MHZ + ERASE + T85_FUSES_8_MHZ + PACE_VARIABLE_128_KHZ}},
                 0xFFFF}),
    test::CaseName());

}  // namespace
}  // namespace lptprog
