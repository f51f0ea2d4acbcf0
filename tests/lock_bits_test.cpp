#include "device/lock_bits.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "link/cable.h"
#include "link/exchange.h"
#include "sim/chip.h"
#include "tests/chip_on_bench.h"
#include "tests/console_input.h"
#include "tests/program_texts.h"
#include "ui/rows/device_rows.h"

namespace lptprog {
namespace {

const std::string& MENU = test::LOCK_MENU;
const std::string& CHOICE_1 = test::LOCK_CHOICE_1;
const std::string& CHOICE_2 = test::LOCK_CHOICE_2;
const std::string SENDING = "Sending command\n";

using Events = std::vector<std::string>;
const Events NOTHING = {};
const Events WRITE_LOCK = {"ac fd 00 00", "delay 4"};
const Events WRITE_AND_READ_LOCK = {"ac f9 00 00", "delay 4"};

struct DialogueCase {
    const char* behaviour;
    std::string input;
    std::string out;
    Events sent;
    std::string rest;
};

void PrintTo(const DialogueCase& c, std::ostream* os)
{
    *os << c.behaviour;
}

const DialogueCase dialogue_cases[] = {
    {"choice_1_confirmed_with_y", "1\ny\n", MENU + CHOICE_1 + SENDING, WRITE_LOCK, ""},
    {"choice_2_confirmed_with_capital_y", "2\nY\n", MENU + CHOICE_2 + SENDING, WRITE_AND_READ_LOCK,
     ""},
    {"choice_3_sends_nothing", "3\nDD\n", MENU, NOTHING, "DD\n"},
    {"choice_line_starting_with_1_is_choice_1", "1 and more\nyes\n", MENU + CHOICE_1 + SENDING,
     WRITE_LOCK, ""},
    {"blank_and_empty_choice_repeat_the_menu", " 1\n\n2\nyes\n",
     MENU + MENU + MENU + CHOICE_2 + SENDING, WRITE_AND_READ_LOCK, ""},
    {"other_choice_repeats_the_menu", "4\n3\n", MENU + MENU, NOTHING, ""},
    {"confirmation_n_sends_nothing", "1\nn\nDD\n", MENU + CHOICE_1, NOTHING, "DD\n"},
    {"confirmation_capital_n_sends_nothing", "2\nN\n", MENU + CHOICE_2, NOTHING, ""},
    {"empty_confirmation_sends_nothing", "1\n\n", MENU + CHOICE_1, NOTHING, ""},
    {"confirmation_blank_y_sends_nothing", "2\n y\n", MENU + CHOICE_2, NOTHING, ""},
    {"choice_1_confirmed_with_2_ends_without_choice_2", "1\n2\n", MENU + CHOICE_1, NOTHING, ""},
    {"end_of_input_at_the_choice", "", MENU, NOTHING, ""},
    {"end_of_input_after_a_repeated_menu", "x\n", MENU + MENU, NOTHING, ""},
    {"end_of_input_at_the_confirmation", "1\n", MENU + CHOICE_1, NOTHING, ""},
};

class LockBitDialogue : public test::ChipOnBench,
                        public ::testing::WithParamInterface<DialogueCase> {};

TEST_P(LockBitDialogue, sends_at_most_the_confirmed_instruction)
{
    const DialogueCase& c = GetParam();
    enter_programming_mode();
    test::ConsoleInput input(c.input);
    program.console = input.console();
    testing::internal::CaptureStdout();
    command_write_lock_bits(program);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out);
    EXPECT_EQ(events(), c.sent);
    EXPECT_EQ(input.rest(), c.rest);
}

INSTANTIATE_TEST_SUITE_P(Cases, LockBitDialogue, ::testing::ValuesIn(dialogue_cases),
                         [](const auto& test_case) {
                             return std::string(test_case.param.behaviour);
                         });

using LockOptions = test::ChipOnBench;

TEST_F(LockOptions, write_then_read_protect_enter_programming_mode_once_and_report_after_sending)
{
    testing::internal::CaptureStdout();
    option_write_protect(program, "-wp", nullptr);
    option_read_protect(program, "-rp", nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Sent write protect bit\nSent write protect and read protect bits\n");
    const Events expected = {"write 00",    "delay 20",    "write 01", "delay 20",    "write 00",
                             "delay 20",    "ac 53 00 00", "delay 4",  "30 00 00 00", "30 00 01 00",
                             "30 00 02 00", "ac fd 00 00", "delay 4",  "ac f9 00 00", "delay 4"};
    EXPECT_EQ(events(), expected);
    EXPECT_EQ(bench.chip().lock_bits, bench::LOCK_LB1 | bench::LOCK_LB2);
}

// After each lock option, a write of EEPROM byte 5 and of program word 5 (low byte), then a
// full write cycle: the bench's chip shows whether the writes were taken.
struct LockEffectCase {
    const char* behaviour;
    void (*lock)(Program&, const char*, char* const*);
    bool writes_taken;
};

void PrintTo(const LockEffectCase& c, std::ostream* os)
{
    *os << c.behaviour;
}

void no_lock(Program&, const char*, char* const*) {}

const LockEffectCase lock_effect_cases[] = {
    {"unlocked_chip_takes_writes", no_lock, true},
    {"write_protect_refuses_writes", option_write_protect, false},
    {"read_protect_refuses_writes", option_read_protect, false},
};

class LockEffect : public test::ChipOnBench,
                   public ::testing::WithParamInterface<LockEffectCase> {};

TEST_P(LockEffect, writes_after_the_lock)
{
    enter_programming_mode();
    testing::internal::CaptureStdout();
    GetParam().lock(program, "", nullptr);
    testing::internal::GetCapturedStdout();
    send_instruction(link, 0xC0, 0x00, 0x05, 0x12);
    port_delay(link, 5000);  // longer than the 4 ms write cycle, one access per microsecond
    send_instruction(link, 0x40, 0x00, 0x05, 0x34);
    port_delay(link, 5000);
    EXPECT_EQ(bench.chip().eeprom[5], GetParam().writes_taken ? 0x12 : 0xFF);
    EXPECT_EQ(bench.chip().flash[5], GetParam().writes_taken ? 0xFF34 : 0xFFFF);
}

INSTANTIATE_TEST_SUITE_P(Cases, LockEffect, ::testing::ValuesIn(lock_effect_cases),
                         [](const auto& test_case) {
                             return std::string(test_case.param.behaviour);
                         });

}  // namespace
}  // namespace lptprog
