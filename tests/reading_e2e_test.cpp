// Runs of lptprog-sim that read the chip: device codes, lock bits, listings and their ranges.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "tests/program_texts.h"
#include "tests/run_program.h"

namespace lptprog {
namespace {

using test::RunResult;
using test::TempDir;

using test::FOUND;
using test::PROMPT;
using test::USAGE;

const std::string CODES = "Device codes: 1e 93 01\n";
const std::string& MENU_START = test::MENU_ENTRY;
const std::string& QUIT = test::RESET_ACTIVE;
using test::LOCK_MENU;
const std::string& CHOICE_1 = test::LOCK_CHOICE_1;
const std::string& CHOICE_2 = test::LOCK_CHOICE_2;
const std::string DP_START = "start addressFlash memory list (0...4095) [0]: ";
// The chip of the listing runs: program word a holds 0xA000 + a, EEPROM byte a holds a's low
// byte. Written in the bench's chip file format, version 1, no lock bit programmed.
std::string patterned_chip()
{
    std::string file = "LPTPROG SIM CHIP";
    file += '\x01';
    file += '\x00';
    for (int a = 0; a < 4096; ++a) {
        file += static_cast<char>(a & 0xFF);
        file += static_cast<char>(0xA0 + (a >> 8));
    }
    for (int a = 0; a < 512; ++a) file += static_cast<char>(a & 0xFF);
    return file;
}

// The EEPROM listing of 0 to 511 of the patterned chip: 32 lines headed 000, 010, ... 1f0.
std::string whole_eeprom_listing()
{
    std::string text = "\n";
    char item[8];
    for (int line = 0; line < 32; ++line) {
        std::snprintf(item, sizeof item, "%03x :", line * 16);
        text += item;
        for (int i = 0; i < 16; ++i) {
            std::snprintf(item, sizeof item, " %02x", (line * 16 + i) & 0xFF);
            text += item;
        }
        text += "\n";
    }
    return text;
}

struct Invocation {
    std::vector<std::string> args;
    std::string input;
    std::string out;
    std::string err;
    int status;
};

void PrintTo(const Invocation& run, std::ostream* os)
{
    for (const std::string& arg : run.args) *os << '"' << arg << "\" ";
}

RunResult run_sim(const Invocation& run, const std::string& chip_path)
{
    return test::run_program(LPTPROG_SIM_EXE, run.args, run.input,
                             {{"LPTPROG_SIM_CHIP", chip_path}});
}

void expect_run(const Invocation& run, const RunResult& result)
{
    EXPECT_EQ(result.out, run.out);
    EXPECT_EQ(result.err, run.err);
    EXPECT_EQ(result.status, run.status);
}

struct ReadingCase {
    const char* behaviour;
    Invocation run;
};

void PrintTo(const ReadingCase& c, std::ostream* os)
{
    *os << c.behaviour;
}

const ReadingCase reading_cases[] = {
    // Device codes and lock bits.
    {"device_codes_twice", {{"-x1", "-dd", "-dd"}, "", FOUND + CODES + CODES, "", 0}},
    {"write_then_read_protect_each_report_once",
     {{"-x1", "-wp", "-rp"},
      "",
      FOUND + "Sent write protect bit\nSent write protect and read protect bits\n",
      "",
      0}},
    {"menu_device_codes", {{"-x1"}, "DD\nq\n", MENU_START + PROMPT + CODES + PROMPT + QUIT, "", 0}},
    {"menu_lock_bits_confirmed",
     {{"-x1"},
      "WL\n1\ny\nq\n",
      MENU_START + PROMPT + LOCK_MENU + CHOICE_1 + "Sending command\n" + PROMPT + QUIT,
      "",
      0}},
    {"menu_ends_after_end_of_input_at_lock_choice",
     {{"-x1"}, "WL\n", MENU_START + PROMPT + LOCK_MENU + PROMPT, "", 0}},
    {"menu_ends_after_end_of_input_at_lock_confirmation",
     {{"-x1"}, "wl\n2\n", MENU_START + PROMPT + LOCK_MENU + CHOICE_2 + PROMPT, "", 0}},
    // Listings.
    {"program_listing_0_to_9",
     {{"-x1", "-dp", "0", "9"},
      "",
      FOUND + "\n0000 : a000 a001 a002 a003 a004 a005 a006 a007\n0008 : a008 a009\n",
      "",
      0}},
    {"program_listing_lines_counted_from_start",
     {{"-x1", "-dp", "5", "20"},
      "",
      FOUND + "\n0005 : a005 a006 a007 a008 a009 a00a a00b a00c\n"
              "000d : a00d a00e a00f a010 a011 a012 a013 a014\n",
      "",
      0}},
    {"program_listing_single_address",
     {{"-x1", "-dp", "0xfff", "4095"}, "", FOUND + "\n0fff : afff\n", "", 0}},
    {"eeprom_listing_whole",
     {{"-x1", "-de", "0", "511"}, "", FOUND + whole_eeprom_listing(), "", 0}},
    {"eeprom_listing_single_address",
     {{"-x1", "-de", "0x1ff", "0x1ff"}, "", FOUND + "\n1ff : ff\n", "", 0}},
    {"menu_program_listing",
     {{"-x1"},
      "dp\n5\n20\nq\n",
      MENU_START + PROMPT + DP_START +
          "ending addressFlash memory list (5...4095) [4095]: "
          "\n0005 : a005 a006 a007 a008 a009 a00a a00b a00c\n"
          "000d : a00d a00e a00f a010 a011 a012 a013 a014\n" +
          PROMPT + QUIT,
      "",
      0}},
    {"menu_eeprom_listing_end_default",
     {{"-x1"},
      "DE\n510\n\nQ\n",
      MENU_START + PROMPT + "start addressEEPROM memory list (0...511) [0]: " +
          "ending addressEEPROM memory list (510...511) [511]: \n1fe : fe ff\n" + PROMPT + QUIT,
      "",
      0}},
    // Ranges: an option's range is checked before the cable is looked for.
    {"dp_with_one_argument_is_a_usage_error", {{"-x1", "-dp", "5"}, "", "", USAGE, 1}},
    {"dp_end_below_start_fails_untouched",
     {{"-x1", "-dp", "10", "5"}, "", "Illegal finish address 5! (must be 10...4095)\n", "", 1}},
    {"dp_empty_start_is_0",
     {{"-x1", "-dp", "", "5"}, "", FOUND + "\n0000 : a000 a001 a002 a003 a004 a005\n", "", 0}},
    {"dp_empty_end_is_0_and_fails",
     {{"-x1", "-dp", "10", ""}, "", "Illegal finish address 0! (must be 10...4095)\n", "", 1}},
    {"de_above_511_fails",
     {{"-x1", "-de", "512", "512"}, "", "Illegal start address 512! (must be 0...511)\n", "", 1}},
    {"de_non_numeric_fails", {{"-x1", "-de", "1x", "5"}, "", "Non-numeric input!\n", "", 1}},
    {"menu_non_numeric_range_ends_with_0",
     {{"-x1"}, "DP\nabc\nDD\n", MENU_START + PROMPT + DP_START + "Non-numeric input!\n", "", 0}},
    {"menu_end_of_input_in_range_ends_with_0",
     {{"-x1"},
      "DP\n5\n",
      MENU_START + PROMPT + DP_START + "ending addressFlash memory list (5...4095) [4095]: ",
      "",
      0}},
};

class ReadingRun : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(ReadingRun, output_and_status)
{
    TempDir dir;
    test::write_file(dir.file("chip"), patterned_chip());
    expect_run(GetParam().run, run_sim(GetParam().run, dir.file("chip")));
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadingRun, ::testing::ValuesIn(reading_cases),
                         [](const auto& test_case) {
                             return std::string(test_case.param.behaviour);
                         });

// Runs one after another on the same chip, starting erased.
struct LockCase {
    const char* behaviour;
    std::vector<Invocation> runs;
};

void PrintTo(const LockCase& c, std::ostream* os)
{
    *os << c.behaviour;
}

const LockCase lock_cases[] = {
    {"write_protect_refuses_later_writes_but_not_reads",
     {{{"-x1", "-wp"}, "", FOUND + "Sent write protect bit\n", "", 0},
      {{"-x1", "-ae", "5", "12"},
       "",
       FOUND,
       "Error! Write to EEPROM memory byte 0x005 failed! (0xff!=0x12)\n",
       1},
      {{"-x1", "-dd", "-de", "0", "7"},
       "",
       FOUND + CODES + "\n000 : ff ff ff ff ff ff ff ff\n",
       "",
       0}}},
    {"read_protect_makes_reads_echo_the_address",
     {{{"-x1", "-rp"}, "", FOUND + "Sent write protect and read protect bits\n", "", 0},
      {{"-x1", "-dd", "-dp", "0", "9", "-de", "0x1fd", "511"},
       "",
       FOUND + "Device codes: 00 01 02\n" +
           "\n0000 : 0000 0101 0202 0303 0404 0505 0606 0707\n0008 : 0808 0909\n" +
           "\n1fd : fd fe ff\n",
       "",
       0}}},
    {"lock_dialogue_choice_2_reaches_the_chip",
     {{{"-x1"},
       "WL\n2\nyes\nQ\n",
       MENU_START + PROMPT + LOCK_MENU + CHOICE_2 + "Sending command\n" + PROMPT + QUIT,
       "",
       0},
      {{"-x1", "-dd"}, "", FOUND + "Device codes: 00 01 02\n", "", 0}}},
};

class LockAcrossRuns : public ::testing::TestWithParam<LockCase> {};

TEST_P(LockAcrossRuns, later_runs_see_the_lock)
{
    TempDir dir;
    for (const Invocation& run : GetParam().runs) {
        SCOPED_TRACE(::testing::PrintToString(run));
        expect_run(run, run_sim(run, dir.file("chip")));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LockAcrossRuns, ::testing::ValuesIn(lock_cases),
                         [](const auto& test_case) {
                             return std::string(test_case.param.behaviour);
                         });

}  // namespace
}  // namespace lptprog
