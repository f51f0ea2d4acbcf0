#include "ui/mem_range.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <ostream>
#include <string>

#include "process/end_program.h"
#include "process/stop_signals.h"
#include "tests/console_input.h"

namespace lptprog {
namespace {

// One call as a row of the program makes it. start_text/end_text nullptr: asked on the console.
struct Caller {
    const char* name;
    const char* start_text;
    const char* end_text;
    int base;
    std::uint16_t low;
    std::uint16_t high;
    bool end_wanted;
    AddressReading reading = AddressReading::LOW_16_BITS;
};

constexpr Caller DP = {"Flash memory list", nullptr, nullptr, 0, 0, 4095, true};
constexpr Caller AP_ADDRESS = {"Flash memory write address", nullptr, nullptr, 0, 0, 4095, false};
constexpr Caller AP_WORD = {"16-bit word to write", nullptr, nullptr, 16, 0, 0xFFFF, false};
constexpr Caller AE_BYTE = {"8-bit byte to write", nullptr, nullptr, 16, 0, 0xFF, false};

constexpr Caller dp_arguments(const char* n1, const char* n2)
{
    return {"", n1, n2, 0, 0, 4095, true};
}

constexpr Caller ap_address_argument(const char* addr)
{
    return {"", addr, nullptr, 0, 0, 4095, false};
}

// The ATmega1284P's flash, whose addresses are read as written, up to 65535.
constexpr Caller DP_LARGEST = {"Flash memory list",       nullptr, nullptr, 0, 0, 0xFFFF, true,
                               AddressReading::AS_WRITTEN};
constexpr Caller AP_ADDRESS_LARGEST = {
    "Flash memory write address", nullptr, nullptr, 0, 0, 0xFFFF, false,
    AddressReading::AS_WRITTEN};

constexpr Caller dp_largest_arguments(const char* n1, const char* n2)
{
    return {"", n1, n2, 0, 0, 0xFFFF, true, AddressReading::AS_WRITTEN};
}

const std::string DP_START = "start addressFlash memory list (0...4095) [0]: ";
const std::string DP_LARGEST_START = "start addressFlash memory list (0...65535) [0]: ";
const std::string AP_LARGEST_PROMPT = "Flash memory write address (0...65535) [0]: ";
const std::string AP_ADDRESS_PROMPT = "Flash memory write address (0...4095) [0]: ";
const std::string AP_WORD_PROMPT = "16-bit word to write (0x0...0xffff) [0x0]: ";
const std::string AE_BYTE_PROMPT = "8-bit byte to write (0x0...0xff) [0x0]: ";

std::string dp_end(int start)
{
    return "ending addressFlash memory list (" + std::to_string(start) + "...4095) [4095]: ";
}

struct RangeCase {
    const char* behaviour;
    Caller caller;
    std::string input;
    bool result;
    // Expected only when result is true; end only when an end is wanted.
    std::uint16_t start;
    std::uint16_t end;
    std::string out;
    // What the console input still holds afterwards.
    std::string rest;
};

void PrintTo(const RangeCase& c, std::ostream* os)
{
    *os << c.behaviour;
}

const std::string BLANKS_77(77, ' ');

std::string dp_largest_end(int start)
{
    return "ending addressFlash memory list (" + std::to_string(start) + "...65535) [65535]: ";
}

const RangeCase range_cases[] = {
    // The largest part: 65535 is no -1, and 65536 no 0.
    {"largest_last_word_is_65535", DP_LARGEST, "65535\n\n", 1, 65535, 65535,
     DP_LARGEST_START + dp_largest_end(65535), ""},
    {"largest_65536_is_refused_as_written", DP_LARGEST, "65536\n\n\n", 1, 0, 65535,
     DP_LARGEST_START + "Illegal start address 65536! (must be 0...65535)\n" + DP_LARGEST_START +
         dp_largest_end(0),
     ""},
    {"largest_minus_one_is_refused_as_written", AP_ADDRESS_LARGEST, "-1\n7\n", 1, 7, 0,
     AP_LARGEST_PROMPT + "Illegal value -1! (must be 0...65535)\n" + AP_LARGEST_PROMPT, ""},
    {"largest_range_above_32767", dp_largest_arguments("40000", "65535"), "", 1, 40000, 65535, "",
     ""},
    {"largest_end_beyond_is_refused_as_written", dp_largest_arguments("65535", "65536"), "", 0, 0,
     0, "Illegal finish address 65536! (must be 65535...65535)\n", ""},
    {"largest_end_below_the_start", dp_largest_arguments("40000", "100"), "", 0, 0, 0,
     "Illegal finish address 100! (must be 40000...65535)\n", ""},

    // Defaults and the console.
    {"empty_answers_take_low_and_high", DP, "\n\n", 1, 0, 4095, DP_START + dp_end(0), ""},
    {"address_4096_is_refused_and_asked_again", AP_ADDRESS, "4096\n7\n", 1, 7, 0,
     AP_ADDRESS_PROMPT + "Illegal value 4096! (must be 0...4095)\n" + AP_ADDRESS_PROMPT, ""},
    {"start_4096_is_refused_as_start_address", DP, "4096\n\n\n", 1, 0, 4095,
     DP_START + "Illegal start address 4096! (must be 0...4095)\n" + DP_START + dp_end(0), ""},
    {"minus_one_is_65535_above_the_bound", AP_ADDRESS, "-1\n", 0, 0, 0,
     AP_ADDRESS_PROMPT + "Illegal value -1! (must be 0...4095)\n" + AP_ADDRESS_PROMPT, ""},
    {"range_takes_only_the_low_16_bits", DP, "65536\n\n", 1, 0, 4095, DP_START + dp_end(0), ""},
    // A value to write is refused as written: its low 16 bits would write another one.
    {"value_beyond_16_bits_is_refused_as_written", AP_ADDRESS, "65536\n7\n", 1, 7, 0,
     AP_ADDRESS_PROMPT + "Illegal value 65536! (must be 0...4095)\n" + AP_ADDRESS_PROMPT, ""},
    {"value_below_16_bits_is_refused_as_written", AP_ADDRESS, "-99999999999\n", 0, 0, 0,
     AP_ADDRESS_PROMPT + "Illegal value -99999999999! (must be 0...4095)\n" + AP_ADDRESS_PROMPT,
     ""},
    {"hexadecimal_prefix_at_base_0", AP_ADDRESS, "0x100\n", 1, 256, 0, AP_ADDRESS_PROMPT, ""},
    {"leading_zero_is_octal", AP_ADDRESS, "010\n", 1, 8, 0, AP_ADDRESS_PROMPT, ""},
    {"leading_blanks_and_sign_are_taken", AP_ADDRESS, "  +12\n", 1, 12, 0, AP_ADDRESS_PROMPT, ""},
    {"dos_line_end_is_a_line_end", AP_ADDRESS, "12\r\n", 1, 12, 0, AP_ADDRESS_PROMPT, ""},
    {"last_line_without_line_end_is_an_answer", AP_ADDRESS, "12", 1, 12, 0, AP_ADDRESS_PROMPT, ""},
    // The 32-bit conversion saturates before the low 16 bits are taken.
    {"beyond_32_bits_saturates_to_the_largest", DP, "4294967296\n", 0, 0, 0,
     DP_START + "Illegal start address -1! (must be 0...4095)\n" + DP_START, ""},
    {"below_32_bits_saturates_to_the_smallest", DP, "-99999999999\n\n", 1, 0, 4095,
     DP_START + dp_end(0), ""},
    // The whole answer must be the number, without a second chance.
    {"octal_8_is_not_a_number", AP_ADDRESS, "08\n7\n", 0, 0, 0,
     AP_ADDRESS_PROMPT + "Non-numeric input!\n", "7\n"},
    {"octal_9_is_not_a_number", AP_ADDRESS, "09\n", 0, 0, 0,
     AP_ADDRESS_PROMPT + "Non-numeric input!\n", ""},
    {"trailing_blank_is_not_a_number", DP, "12 \n7\n", 0, 0, 0, DP_START + "Non-numeric input!\n",
     "7\n"},
    {"trailing_letters_are_not_a_number", AP_ADDRESS, "12abc\n", 0, 0, 0,
     AP_ADDRESS_PROMPT + "Non-numeric input!\n", ""},
    {"letters_are_not_a_number", AP_ADDRESS, "abc\n", 0, 0, 0,
     AP_ADDRESS_PROMPT + "Non-numeric input!\n", ""},
    {"nul_byte_inside_the_answer_is_not_a_number", AP_ADDRESS, std::string("12\0abc\n", 7), 0, 0, 0,
     AP_ADDRESS_PROMPT + "Non-numeric input!\n", ""},
    {"non_numeric_end_fails", DP, "5\nx\n", 0, 0, 0, DP_START + dp_end(5) + "Non-numeric input!\n",
     ""},
    // Base 16.
    {"base_16_plain", AP_WORD, "ff\n", 1, 255, 0, AP_WORD_PROMPT, ""},
    {"base_16_prefix", AP_WORD, "0xff\n", 1, 255, 0, AP_WORD_PROMPT, ""},
    {"base_16_capital_prefix", AP_WORD, "0XFF\n", 1, 255, 0, AP_WORD_PROMPT, ""},
    {"base_16_byte_256_is_refused", AE_BYTE, "100\nff\n", 1, 255, 0,
     AE_BYTE_PROMPT + "Illegal value 256! (must be 0...255)\n" + AE_BYTE_PROMPT, ""},
    {"base_16_word_beyond_16_bits_is_refused", AP_WORD, "12345\n1234\n", 1, 0x1234, 0,
     AP_WORD_PROMPT + "Illegal value 74565! (must be 0...65535)\n" + AP_WORD_PROMPT, ""},
    {"base_16_word_just_beyond_16_bits_is_refused", AP_WORD, "10000\nffff\n", 1, 0xFFFF, 0,
     AP_WORD_PROMPT + "Illegal value 65536! (must be 0...65535)\n" + AP_WORD_PROMPT, ""},
    {"base_16_minus_one_is_ffff", AP_WORD, "-1\n", 1, 0xFFFF, 0, AP_WORD_PROMPT, ""},
    {"base_16_word_below_signed_16_bits_is_refused", AP_WORD, "-8001\n-8000\n", 1, 0x8000, 0,
     AP_WORD_PROMPT + "Illegal value -32769! (must be 0...65535)\n" + AP_WORD_PROMPT, ""},
    // The end.
    {"end_below_start_asks_again_with_start_as_bound", DP, "256\n255\n300\n", 1, 256, 300,
     DP_START + dp_end(256) + "Illegal finish address 255! (must be 256...4095)\n" + dp_end(256),
     ""},
    {"end_above_high_asks_again", DP, "0x10\n4096\n\n", 1, 16, 4095,
     DP_START + dp_end(16) + "Illegal finish address 4096! (must be 16...4095)\n" + dp_end(16), ""},
    {"end_is_read_with_base_0", DP, "0\n010\n", 1, 0, 8, DP_START + dp_end(0), ""},
    {"end_of_input_at_start_prompt", DP, "", 0, 0, 0, DP_START, ""},
    {"end_of_input_at_end_prompt", DP, "5\n", 0, 0, 0, DP_START + dp_end(5), ""},
    // Argument texts never prompt and leave the console alone.
    {"arguments_in_range", dp_arguments("10", "0x20"), "7\n", 1, 10, 32, "", "7\n"},
    {"argument_end_below_start_fails", dp_arguments("10", "5"), "7\n", 0, 0, 0,
     "Illegal finish address 5! (must be 10...4095)\n", "7\n"},
    {"empty_start_argument_takes_low", dp_arguments("", "5"), "", 1, 0, 5, "", ""},
    {"empty_end_argument_converts_to_0", dp_arguments("10", ""), "", 0, 0, 0,
     "Illegal finish address 0! (must be 10...4095)\n", ""},
    {"argument_out_of_range_fails", ap_address_argument("4096"), "7\n", 0, 0, 0,
     "Illegal value 4096! (must be 0...4095)\n", "7\n"},
    {"argument_not_a_number_fails", dp_arguments("1x", "5"), "", 0, 0, 0, "Non-numeric input!\n",
     ""},
    {"blank_end_argument_is_not_a_number", dp_arguments("1", " "), "", 0, 0, 0,
     "Non-numeric input!\n", ""},
    {"end_equal_to_the_bound_is_accepted", DP, "0\n4095\n", 1, 0, 4095, DP_START + dp_end(0), ""},
    // An answer holds at most 78 characters; its line end is always its own, so the next prompt
    // never takes it for an empty answer.
    {"answer_of_78_takes_its_line_end", DP, BLANKS_77 + "5\n9\n", 1, 5, 9, DP_START + dp_end(5),
     ""},
    {"longer_line_is_not_a_number_and_is_used_up", DP, BLANKS_77 + "57\n7\n", 0, 0, 0,
     DP_START + "Non-numeric input!\n", "7\n"},
    {"carriage_return_before_the_line_end_does_not_count", AP_ADDRESS, BLANKS_77 + "5\r\n7\n", 1, 5,
     0, AP_ADDRESS_PROMPT, "7\n"},
    {"carriage_return_inside_the_line_counts", AP_ADDRESS, BLANKS_77 + "\r5\n7\n", 0, 0, 0,
     AP_ADDRESS_PROMPT + "Non-numeric input!\n", "7\n"},
};

class GetMemRange : public ::testing::TestWithParam<RangeCase> {
protected:
};

TEST_P(GetMemRange, answers)
{
    const RangeCase& c = GetParam();
    test::ConsoleInput input(c.input);
    Console console = input.console();
    std::uint16_t start = 0xAAAA;
    std::uint16_t end = 0xAAAA;
    testing::internal::CaptureStdout();
    const bool result =
        c.caller.end_wanted
            ? get_mem_range(console, false, c.caller.name, c.caller.start_text, c.caller.end_text,
                            c.caller.base, c.caller.low, c.caller.high, &start, &end,
                            c.caller.reading)
            : get_mem_value(console, false, c.caller.name, c.caller.start_text, c.caller.base,
                            c.caller.low, c.caller.high, &start, c.caller.reading);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out);
    EXPECT_EQ(result, c.result);
    if (c.result) {
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.caller.end_wanted ? c.end : 0xAAAA);
    }
    EXPECT_EQ(input.rest(), c.rest);
}

INSTANTIATE_TEST_SUITE_P(Cases, GetMemRange, ::testing::ValuesIn(range_cases),
                         [](const auto& test_case) {
                             return std::string(test_case.param.behaviour);
                         });

std::string address(const void* place)
{
    char text[32];
    std::snprintf(text, sizeof text, "%lx", reinterpret_cast<unsigned long>(place));
    return text;
}

TEST(GetMemRangeTrace, debug_mode_traces_the_call_before_anything_else)
{
    test::ConsoleInput input("abc\n");
    Console console = input.console();
    std::uint16_t start = 0;
    std::uint16_t end = 0;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(get_mem_range(console, true, "Flash memory list", nullptr, nullptr, 0, 0, 4095,
                               &start, &end));
    EXPECT_FALSE(get_mem_range(console, true, "", "1", "\xe9", 0, 0, 4095, &start, &end));
    EXPECT_FALSE(
        get_mem_value(console, true, "16-bit word to write", nullptr, 16, 0, 0xFFFF, &start));
    EXPECT_FALSE(get_mem_range(console, true, "", "x", "1", 0, 0, 0xFFFF, &start, &end,
                               AddressReading::AS_WRITTEN));
    // First characters sign-extended to 32 bits, an absent text as 0, 16-bit bounds as signed;
    // addresses read as written show their bounds as they are.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "get_mem_range(46 0, 0, 0, 0, 4095, " + address(&start) + ", " + address(&end) +
                  ")\n" + DP_START + "Non-numeric input!\n" +
                  "get_mem_range(0 31, ffffffe9, 0, 0, 4095, " + address(&start) + ", " +
                  address(&end) + ")\nNon-numeric input!\n" + "get_mem_range(31 0, 0, 16, 0, -1, " +
                  address(&start) + ", 0)\n" + AP_WORD_PROMPT + "get_mem_range(0 78, 31, 0, 0, " +
                  "65535, " + address(&start) + ", " + address(&end) + ")\nNon-numeric input!\n");
}

// A range prompt waiting on a pipe that never delivers a line, as at a terminal. A prompt that
// keeps waiting dies of SIGALRM after 10 s, so the death test fails instead of hanging.
[[noreturn]] void wait_at_a_prompt_on_a_silent_pipe()
{
    int fds[2];
    if (pipe(fds) != 0) std::exit(99);
    Console console(fdopen(fds[0], "r"));
    alarm(10);
    std::uint16_t start = 0;
    std::uint16_t end = 0;
    static_cast<void>(get_mem_range(console, false, "Flash memory list", nullptr, nullptr, 0, 0,
                                    4095, &start, &end));
    std::exit(98);  // the prompt took the signal for the end of input
}

// The operator's interrupt arrives while the prompt waits. A timer of the kernel's sends it, so no
// thread of the test is still running when the program ends (valgrind would count its stack as
// lost).
[[noreturn]] void interrupt_a_waiting_prompt()
{
    install_stop_signals(end_program);
    sigevent interrupt{};
    interrupt.sigev_notify = SIGEV_SIGNAL;
    interrupt.sigev_signo = SIGINT;
    timer_t timer;
    if (timer_create(CLOCK_MONOTONIC, &interrupt, &timer) != 0) std::exit(99);
    itimerspec after_50_ms{};
    after_50_ms.it_value.tv_nsec = 50'000'000;
    if (timer_settime(timer, 0, &after_50_ms, nullptr) != 0) std::exit(99);
    wait_at_a_prompt_on_a_silent_pipe();
}

// The signal lands after the prompt's last look at it and before its wait: held pending by a
// block, its handler has not run when the prompt looks, just as in that gap.
[[noreturn]] void signal_the_prompt_before_its_wait()
{
    install_stop_signals(end_program);
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &term, nullptr);
    std::raise(SIGTERM);
    wait_at_a_prompt_on_a_silent_pipe();
}

TEST(GetMemRangeDeathTest, stop_signal_at_a_prompt_ends_through_the_stop_path)
{
    EXPECT_EXIT(interrupt_a_waiting_prompt(), ::testing::ExitedWithCode(128 + SIGINT), "");
}

TEST(GetMemRangeDeathTest, stop_signal_just_before_the_wait_ends_the_prompt_at_once)
{
    EXPECT_EXIT(signal_the_prompt_before_its_wait(), ::testing::ExitedWithCode(128 + SIGTERM), "");
}

}  // namespace
}  // namespace lptprog
