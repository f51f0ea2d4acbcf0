// Runs of the built lptprog-sim: the option scan, the usage text, the cable search, programming
// mode, chip erase, the exit handler and the menu loop, compared whole.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/built_programs.h"
#include "tests/case_name.h"
#include "tests/e2e_case.h"
#include "tests/program_texts.h"

namespace lptprog {
namespace {

using test::CODES_TRACE;
using test::E2eCase;
using test::FOUND;
using test::MENU;
using test::MENU_ENTRY;
using test::NO_ANSWER_REASONS;
using test::PROMPT;
using test::USAGE;

const std::string ERASE = "Sending the chip ERASE command\n";
const std::string QUIT = PROMPT + test::RESET_ACTIVE;

using ProgramRun = test::E2eTest;

TEST_P(ProgramRun, prints_ends_and_leaves_the_chip_as_expected)
{
    test::run_case(GetParam());
}

std::string unknown(const std::string& option)
{
    return "lptprog-sim: unknown option (" + option + ")!\n" + USAGE;
}

std::string no_such_port(const std::string& option)
{
    return "lptprog-sim: no such LPT port (" + option + ")!  Use -lpt0, -lpt1 or -lpt2.\n";
}

E2eCase usage_error(const char* name, std::vector<std::string> args, const std::string& err)
{
    return E2eCase(name).args(std::move(args)).err(err).status(1);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, ProgramRun,
    ::testing::Values(
        usage_error("unknown_option", {"-foo"}, unknown("-foo")),
        // The two that every program answers, and nothing after them runs.
        E2eCase("help_prints_the_usage_on_standard_output").args({"--help", "-ce"}).out(USAGE),
        E2eCase("version_prints_name_and_version")
            .args({"--version", "-ce"})
            .out(std::string("lptprog-sim ") + LPTPROG_VERSION + "\n"),
        usage_error("other_double_dash_option", {"--helpme"}, unknown("--helpme")),
        usage_error("lone_dash", {"-"}, unknown("-")),
        usage_error("options_are_case_sensitive", {"-D"}, unknown("-D")),
        usage_error("usage_shows_the_start_delay_factor", {"-x500", "-foo"}, unknown("-foo")),
        usage_error("delay_factor_zero", {"-x0"}, USAGE),
        usage_error("delay_factor_missing", {"-x"}, USAGE),
        usage_error("delay_factor_not_a_number", {"-xabc"}, USAGE),
        usage_error("delay_factor_negative", {"-x-5"}, USAGE),
        usage_error("delay_factor_wraps_to_negative", {"-x32768"}, USAGE),
        usage_error("delay_factor_in_separate_argument", {"-x", "500"}, USAGE),
        E2eCase("delay_factor_largest").args({"-x32767"}).input("q\n").out(MENU_ENTRY + QUIT),
        E2eCase("delay_factor_wraps_to_one").args({"-x65537"}).input("q\n").out(MENU_ENTRY + QUIT),
        E2eCase("delay_factor_ignores_trailing_text")
            .args({"-x100abc"})
            .input("q\n")
            .out(MENU_ENTRY + QUIT),
        usage_error("lpt_alone_selects_lpt0", {"-lpt"},
                    "Can't find the AVR program cable on LPT0!\n"),
        E2eCase("lpt_letter_selects_lpt0")
            .bench("LPTPROG_SIM_CABLE", "0")
            .args({"-lptx"})
            .out("Found LPT0 (I/O base 0x3bc)\nPlacing chip into RESET\n" + MENU + PROMPT),
        usage_error("lpt_beyond_2", {"-lpt3"}, no_such_port("-lpt3")),
        usage_error("lpt_negative", {"-lpt-1"}, no_such_port("-lpt-1")),
        usage_error("lpt_without_cable_there", {"-lpt2"},
                    "Can't find the AVR program cable on LPT2!\n"),
        E2eCase("no_cable_anywhere")
            .bench("LPTPROG_SIM_CABLE", "none")
            .out("Placing chip into RESET\n")
            .err("Can't find the AVR program cable on any LPT port!\n")
            .status(1),
        usage_error("first_argument_without_dash", {"file.rom"}, USAGE),
        E2eCase("argument_left_after_an_operation")
            .args({"-ce", "file.rom"})
            .out(FOUND + ERASE)
            .err(USAGE)
            .status(1),
        E2eCase("empty_argument_ends_the_options")
            .args({"-ce", ""})
            .out(FOUND + ERASE)
            .err(USAGE)
            .status(1),
        E2eCase("chip_erase").args({"-ce"}).out(FOUND + ERASE),
        E2eCase("chip_erase_twice").args({"-ce", "-ce"}).out(FOUND + ERASE + ERASE),
        E2eCase("enable").args({"-lpt1", "-en"}).out(FOUND),
        E2eCase("chip_that_never_answers")
            .bench("LPTPROG_SIM_FAULT", "no-target")
            .args({"-x1", "-ce"})
            .out(FOUND + "Chip can not be enabled...\n")
            .err(NO_ANSWER_REASONS)
            .status(1),
        E2eCase("chip_that_answers_at_the_eighth_attempt")
            .bench("LPTPROG_SIM_FAULT", "sync=8")
            .args({"-x1", "-ce"})
            .out(FOUND + ERASE),
        E2eCase("lpt_option_finds_the_cable_before_the_menu")
            .bench("LPTPROG_SIM_CABLE", "0")
            .args({"-lpt0"})
            .input("q\n")
            .out("Found LPT0 (I/O base 0x3bc)\nPlacing chip into RESET\n" + MENU + QUIT),
        E2eCase("debug_option_alone_enters_the_menu_with_traces")
            .args({"-d", "-lpt1"})
            .input("q\n")
            .out("LPT1 (0x378): status=0x4f\n\tstatus=0x6f\n" + FOUND +
                 "Placing chip into RESET\n"
                 "Sending the programming enable command\n"
                 "[cmd: ac adr_hi: 53 adr_lo: 00 data: 00 -> 00 ac 53 00]\n"
                 "r3=53 \n"
                 "Chip enabled \n" +
                 CODES_TRACE + MENU + QUIT)),
    test::CaseName());

const std::string CE_ASK = "\nChip ERASE...\nAre you sure (Y/N)? ";

E2eCase menu(const char* name, const std::string& input, const std::string& dialogue)
{
    return E2eCase(name).input(input).out(MENU_ENTRY + dialogue);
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
        E2eCase("debug_toggles_off_then_on_after_d")
            .args({"-d", "-x1"})
            .input("debug\ndebug\nq\n")
            .out("Placing chip into RESET\n"
                 "LPT0 (0x3bc): status=0x7f\n\tstatus=0x7f\nLPT1 (0x378): status=0x4f\n"
                 "\tstatus=0x6f\n" +
                 FOUND +
                 "Sending the programming enable command\n"
                 "[cmd: ac adr_hi: 53 adr_lo: 00 data: 00 -> 00 ac 53 00]\n"
                 "r3=53 \n"
                 "Chip enabled \n" +
                 CODES_TRACE + MENU + PROMPT + "debug off\n" + PROMPT + "debug on\n" + QUIT),
        menu("erase_confirmed_with_y", "ce\ny\nq\n", PROMPT + CE_ASK + ERASE + QUIT),
        menu("erase_confirmed_with_capital_y", "ce\nY\nq\n", PROMPT + CE_ASK + ERASE + QUIT),
        menu("erase_confirmed_with_yes", "ce\nyes\nq\n", PROMPT + CE_ASK + ERASE + QUIT),
        menu("erase_refused_with_n", "ce\nn\nq\n", PROMPT + CE_ASK + QUIT),
        menu("erase_refused_with_leading_blank", "ce\n y\nq\n", PROMPT + CE_ASK + QUIT),
        menu("erase_refused_with_empty_line", "ce\n\nq\n", PROMPT + CE_ASK + QUIT),
        menu("end_of_input_at_erase_confirmation_erases_nothing", "ce\n",
             PROMPT + CE_ASK + PROMPT)),
    test::CaseName());

// How each run leaves RESET when the program ends: the exit handler holds the chip in RESET
// unless the chip was enabled.
E2eCase exit_after(const char* name, std::vector<std::string> args)
{
    return E2eCase(name).args(std::move(args)).input("q\n");
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ProgramRun,
    ::testing::Values(
        exit_after("held_by_default", {"-x1", "-ce"}).out(FOUND + ERASE).leaves_reset('0'),
        exit_after("held_after_menu_quit", {"-x1"}).out(MENU_ENTRY + QUIT).leaves_reset('0'),
        exit_after("released_after_enable", {"-x1", "-en"}).out(FOUND).leaves_reset('1'),
        exit_after("released_whatever_stands_after_enable", {"-x1", "-en", "-ce"})
            .out(FOUND + ERASE)
            .leaves_reset('1'),
        exit_after("held_after_usage_error", {"-x1", "-en", "leftover"})
            .out(FOUND)
            .err(USAGE)
            .status(1)
            .leaves_reset('1'),
        exit_after("held_when_enable_fails", {"-x1", "-en"})
            .bench("LPTPROG_SIM_FAULT", "no-target")
            .out(FOUND + "Chip can not be enabled...\n")
            .err(NO_ANSWER_REASONS)
            .status(1)
            .leaves_reset('0')),
    test::CaseName());

}  // namespace
}  // namespace lptprog
