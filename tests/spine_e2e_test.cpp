// Runs of the built lptprog-sim: the option scan, the usage text, the cable search, programming
// mode, chip erase, the exit handler and the menu loop, compared whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/case_name.h"
#include "tests/program_texts.h"
#include "tests/run_program.h"
#include "tests/waveform.h"

namespace lptprog {
namespace {

using Env = std::vector<std::pair<std::string, std::string>>;

const std::string PROGRAM = LPTPROG_SIM_EXE;

using test::FOUND;
using test::MENU;
using test::MENU_ENTRY;
using test::PROMPT;
using test::USAGE;

const std::string ERASE = "Sending the chip ERASE command\n";
const std::string QUIT = PROMPT + test::RESET_ACTIVE;

struct RunCase {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    Env env;
    std::string out;
    std::string err;
    int status;
};

void PrintTo(const RunCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProgramRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(ProgramRun, prints_and_ends_as_expected)
{
    const RunCase& c = GetParam();
    const test::RunResult result = test::run_program(PROGRAM, c.args, c.input, c.env);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
}

std::string unknown(const std::string& option)
{
    return "lptprog-sim: unknown option (" + option + ")!\n" + USAGE;
}

std::string no_such_port(const std::string& option)
{
    return "lptprog-sim: no such LPT port (" + option + ")!  Use -lpt0, -lpt1 or -lpt2.\n";
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, ProgramRun,
    ::testing::Values(
        RunCase{"unknown_option", {"-foo"}, "", {}, "", unknown("-foo"), 1},
        RunCase{"lone_dash", {"-"}, "", {}, "", unknown("-"), 1},
        RunCase{"options_are_case_sensitive", {"-D"}, "", {}, "", unknown("-D"), 1},
        RunCase{"usage_shows_the_start_delay_factor",
                {"-x500", "-foo"},
                "",
                {},
                "",
                unknown("-foo"),
                1},
        RunCase{"delay_factor_zero", {"-x0"}, "", {}, "", USAGE, 1},
        RunCase{"delay_factor_missing", {"-x"}, "", {}, "", USAGE, 1},
        RunCase{"delay_factor_not_a_number", {"-xabc"}, "", {}, "", USAGE, 1},
        RunCase{"delay_factor_negative", {"-x-5"}, "", {}, "", USAGE, 1},
        RunCase{"delay_factor_wraps_to_negative", {"-x32768"}, "", {}, "", USAGE, 1},
        RunCase{"delay_factor_in_separate_argument", {"-x", "500"}, "", {}, "", USAGE, 1},
        RunCase{"delay_factor_largest", {"-x32767"}, "q\n", {}, MENU_ENTRY + QUIT, "", 0},
        RunCase{"delay_factor_wraps_to_one", {"-x65537"}, "q\n", {}, MENU_ENTRY + QUIT, "", 0},
        RunCase{"delay_factor_ignores_trailing_text",
                {"-x100abc"},
                "q\n",
                {},
                MENU_ENTRY + QUIT,
                "",
                0},
        RunCase{"lpt_alone_selects_lpt0",
                {"-lpt"},
                "",
                {},
                "",
                "Can't find the AVR program cable on LPT0!\n",
                1},
        RunCase{"lpt_letter_selects_lpt0",
                {"-lptx"},
                "",
                {{"LPTPROG_SIM_CABLE", "0"}},
                "Found LPT0 (I/O base 0x3bc)\nPlacing chip into RESET\n" + MENU + PROMPT,
                "",
                0},
        RunCase{"lpt_beyond_2", {"-lpt3"}, "", {}, "", no_such_port("-lpt3"), 1},
        RunCase{"lpt_negative", {"-lpt-1"}, "", {}, "", no_such_port("-lpt-1"), 1},
        RunCase{"lpt_without_cable_there",
                {"-lpt2"},
                "",
                {},
                "",
                "Can't find the AVR program cable on LPT2!\n",
                1},
        RunCase{"no_cable_anywhere",
                {},
                "",
                {{"LPTPROG_SIM_CABLE", "none"}},
                "Placing chip into RESET\n",
                "Can't find the AVR program cable on any LPT port!\n",
                1},
        RunCase{"first_argument_without_dash", {"file.rom"}, "", {}, "", USAGE, 1},
        RunCase{"argument_left_after_an_operation",
                {"-ce", "file.rom"},
                "",
                {},
                FOUND + ERASE,
                USAGE,
                1},
        RunCase{"empty_argument_ends_the_options", {"-ce", ""}, "", {}, FOUND + ERASE, USAGE, 1},
        RunCase{"chip_erase", {"-ce"}, "", {}, FOUND + ERASE, "", 0},
        RunCase{"chip_erase_twice", {"-ce", "-ce"}, "", {}, FOUND + ERASE + ERASE, "", 0},
        RunCase{"enable", {"-lpt1", "-en"}, "", {}, FOUND, "", 0},
        RunCase{"chip_that_never_answers",
                {"-x1", "-ce"},
                "",
                {{"LPTPROG_SIM_FAULT", "no-target"}},
                FOUND + "Chip can not be enabled...\n",
                "",
                1},
        RunCase{"chip_that_answers_at_the_eighth_attempt",
                {"-x1", "-ce"},
                "",
                {{"LPTPROG_SIM_FAULT", "sync=8"}},
                FOUND + ERASE,
                "",
                0},
        RunCase{"lpt_option_finds_the_cable_before_the_menu",
                {"-lpt0"},
                "q\n",
                {{"LPTPROG_SIM_CABLE", "0"}},
                "Found LPT0 (I/O base 0x3bc)\nPlacing chip into RESET\n" + MENU + QUIT,
                "",
                0},
        RunCase{"debug_option_alone_enters_the_menu_with_traces",
                {"-d", "-lpt1"},
                "q\n",
                {},
                "LPT1 (0x378): status=0x4f\n\tstatus=0x6f\n" + FOUND +
                    "Placing chip into RESET\n"
                    "Sending the programming enable command\n"
                    "[cmd: ac adr_hi: 53 adr_lo: 00 data: 00 -> 00 ac 53 00]\n"
                    "r3=53 \n"
                    "Chip enabled \n" +
                    MENU + QUIT,
                "",
                0}),
    test::CaseName());

const std::string CE_ASK = "\nChip ERASE...\nAre you sure (Y/N)? ";

RunCase menu(const char* name, const std::string& input, const std::string& dialogue)
{
    return {name, {}, input, {}, MENU_ENTRY + dialogue, "", 0};
}

INSTANTIATE_TEST_SUITE_P(
    Menu, ProgramRun,
    ::testing::Values(
        menu("quit", "q\n", QUIT), menu("quit_in_capitals", "Q\n", QUIT),
        menu("end_of_input_ends_like_quit_without_its_text", "", PROMPT),
        menu("last_line_without_line_end", "q", QUIT),
        menu("empty_line_shows_the_menu_again", "\nq\n", PROMPT + MENU + QUIT),
        menu("commands_are_upper_cased", "cE\nn\nq\n", PROMPT + CE_ASK + QUIT),
        menu("leading_blank_is_unknown_and_echoed_in_capitals", " ce\nq\n",
             PROMPT + "Unknown command ( CE)!\a\n" + QUIT),
        menu("trailing_blank_is_unknown", "ce \nq\n", PROMPT + "Unknown command (CE )!\a\n" + QUIT),
        menu("overlong_line_keeps_79_characters_and_drops_the_rest",
             std::string(100, 'x') + "\nq\n",
             PROMPT + "Unknown command (" + std::string(79, 'X') + ")!\a\n" + QUIT),
        menu("dos_line_ends_are_line_ends", "q\r\n", QUIT),
        menu("debug_toggles_on_then_off", "debug\nDEBUG\nq\n",
             PROMPT + "debug on\n" + PROMPT + "debug off\n" + QUIT),
        RunCase{"debug_toggles_off_then_on_after_d",
                {"-d", "-x1"},
                "debug\ndebug\nq\n",
                {},
                "Placing chip into RESET\n"
                "LPT0 (0x3bc): status=0x7f\n\tstatus=0x7f\nLPT1 (0x378): status=0x4f\n"
                "\tstatus=0x6f\n" +
                    FOUND +
                    "Sending the programming enable command\n"
                    "[cmd: ac adr_hi: 53 adr_lo: 00 data: 00 -> 00 ac 53 00]\n"
                    "r3=53 \n"
                    "Chip enabled \n" +
                    MENU + PROMPT + "debug off\n" + PROMPT + "debug on\n" + QUIT,
                "",
                0},
        menu("erase_confirmed_with_y", "ce\ny\nq\n", PROMPT + CE_ASK + ERASE + QUIT),
        menu("erase_confirmed_with_capital_y", "ce\nY\nq\n", PROMPT + CE_ASK + ERASE + QUIT),
        menu("erase_confirmed_with_yes", "ce\nyes\nq\n", PROMPT + CE_ASK + ERASE + QUIT),
        menu("erase_refused_with_n", "ce\nn\nq\n", PROMPT + CE_ASK + QUIT),
        menu("erase_refused_with_leading_blank", "ce\n y\nq\n", PROMPT + CE_ASK + QUIT),
        menu("erase_refused_with_empty_line", "ce\n\nq\n", PROMPT + CE_ASK + QUIT),
        menu("end_of_input_at_erase_confirmation_erases_nothing", "ce\n",
             PROMPT + CE_ASK + PROMPT)),
    test::CaseName());

struct ExitCase {
    const char* name;
    std::vector<std::string> args;
    Env env;
    char reset_level;
    int status;
};

void PrintTo(const ExitCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExitHandler : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ExitHandler, leaves_reset_as_the_run_chose)
{
    const ExitCase& c = GetParam();
    test::TempDir dir;
    Env env = c.env;
    env.emplace_back("LPTPROG_SIM_VCD", dir.file("run.vcd"));
    const test::RunResult result = test::run_program(PROGRAM, c.args, "q\n", env);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_EQ(test::final_level(test::read_file(dir.file("run.vcd")), "RESET"), c.reset_level);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ExitHandler,
    ::testing::Values(
        ExitCase{"held_by_default", {"-x1", "-ce"}, {}, '0', 0},
        ExitCase{"held_after_menu_quit", {"-x1"}, {}, '0', 0},
        ExitCase{"released_after_enable", {"-x1", "-en"}, {}, '1', 0},
        ExitCase{"released_whatever_stands_after_enable", {"-x1", "-en", "-ce"}, {}, '1', 0},
        ExitCase{"held_after_usage_error", {"-x1", "-en", "leftover"}, {}, '1', 1},
        ExitCase{"held_when_enable_fails",
                 {"-x1", "-en"},
                 {{"LPTPROG_SIM_FAULT", "no-target"}},
                 '0',
                 1}),
    test::CaseName());

}  // namespace
}  // namespace lptprog
