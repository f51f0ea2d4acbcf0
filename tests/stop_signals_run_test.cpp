// The operator's stop signals in runs of the built lptprog-sim: a signal at a prompt ends the
// program through its normal end, as end of input there does, but with status 128 + the signal.
#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/built_programs.h"
#include "tests/case_name.h"
#include "tests/run_program.h"
#include "tests/scratch_folder.h"

namespace lptprog {
namespace {

using test::run_program;
using test::ScratchFolder;

const std::string PROGRAM = LPTPROG_SIM_EXE;

struct SignalCase {
    std::string name;
    std::string input;   // what the operator typed before the prompt
    std::string prompt;  // where the program waits when the signal comes
    int signal;
};

void PrintTo(const SignalCase& c, std::ostream* out)
{
    *out << c.name;
}

class StopSignalRun : public ::testing::TestWithParam<SignalCase> {
protected:
    // The bench keeps the chip and the waveform of each run in the test's directory.
    test::RunResult run(const std::string& run_name, const test::Interrupt& interrupt = {})
    {
        return run_program(PROGRAM, {"-x1"}, GetParam().input,
                           {{"LPTPROG_SIM_CHIP", dir.file(run_name + ".chip")},
                            {"LPTPROG_SIM_VCD", dir.file(run_name + ".vcd")}},
                           "", interrupt);
    }

    ScratchFolder dir;
};

TEST_P(StopSignalRun, signal_at_a_prompt_ends_as_end_of_input_does_with_128_plus_the_signal)
{
    const SignalCase& signal_case = GetParam();
    // End of input at the same prompt: the normal end, exit handler and chip file included.
    const test::RunResult reference = run("reference");
    const test::RunResult stopped = run("stopped", {signal_case.prompt, signal_case.signal});

    EXPECT_EQ(stopped.status, 128 + signal_case.signal);
    EXPECT_EQ(stopped.signal, 0) << "the signal killed the program instead of ending it";
    const std::size_t prompt_at = reference.out.find(signal_case.prompt);
    ASSERT_NE(prompt_at, std::string::npos) << reference.out;
    EXPECT_EQ(stopped.out, reference.out.substr(0, prompt_at + signal_case.prompt.size()));
    EXPECT_EQ(stopped.err, reference.err);
    // The waveform ends with the exit handler's write, the chip was saved: nothing is missing.
    EXPECT_EQ(test::read_file(dir.file("stopped.vcd")), test::read_file(dir.file("reference.vcd")));
    const std::string chip = test::read_file(dir.file("stopped.chip"));
    EXPECT_FALSE(chip.empty());
    EXPECT_EQ(chip, test::read_file(dir.file("reference.chip")));
}

const std::string COMMAND_PROMPT = "Enter command: ";

INSTANTIATE_TEST_SUITE_P(
    , StopSignalRun,
    ::testing::Values(SignalCase{"sigint_at_the_command_prompt", "", COMMAND_PROMPT, SIGINT},
                      SignalCase{"sigterm_at_the_command_prompt", "", COMMAND_PROMPT, SIGTERM},
                      SignalCase{"sighup_at_the_command_prompt", "", COMMAND_PROMPT, SIGHUP},
                      SignalCase{"sigquit_at_the_command_prompt", "", COMMAND_PROMPT, SIGQUIT},
                      SignalCase{"sigint_at_the_erase_confirmation", "CE\n", "Are you sure (Y/N)? ",
                                 SIGINT}),
    test::CaseName());

}  // namespace
}  // namespace lptprog
