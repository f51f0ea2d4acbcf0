// Flash written a page at a time on the page-mode parts, as the port sees it: the loads, the
// commit, the wait for the page and the read-back; then the burn and the menu rows on such a part.
#include "device/page_write.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "burn/burn.h"
#include "device/busy_wait.h"
#include "device/part.h"
#include "image/memory_image.h"
#include "image/memory_kind.h"
#include "link/exchange.h"
#include "sim/chip.h"
#include "sim/part.h"
#include "tests/case_name.h"
#include "tests/console_input.h"
#include "tests/program_texts.h"
#include "tests/programming_bench.h"
#include "ui/rows/alter_rows.h"
#include "ui/rows/device_rows.h"

namespace lptprog {
namespace {

using Events = std::vector<std::string>;

// The port accesses of one instruction at the fastest SCK: 32 bits of 4 accesses.
constexpr std::uint32_t FASTEST_INSTRUCTION = 128;

bench::BenchConfig config_of(const char* part_name)
{
    bench::BenchConfig config;
    config.part = bench::find_part(part_name);
    return config;
}

// A chip of the part in programming mode on its own bench, every access from there recorded.
struct PagePart {
    explicit PagePart(const char* part_name)
        : PagePart(part_name, bench::Chip(*bench::find_part(part_name)))
    {
    }
    PagePart(const char* part_name, const bench::Chip& chip) : bench(config_of(part_name), chip) {}

    const Part& part() { return bench.program.part(); }

    test::ProgrammingBench bench;
};

struct Written {
    std::uint32_t confirmed;
    std::string err;
};

Written write_page(PagePart& chip, std::uint16_t first, std::uint16_t last,
                   const std::vector<std::uint16_t>& words)
{
    testing::internal::CaptureStderr();
    const std::uint32_t confirmed =
        write_flash_page(chip.bench.link, chip.part(), first, last, words.data());
    return {confirmed, testing::internal::GetCapturedStderr()};
}

// Two words in the last but one page: the address's page bits are in the commit only.
constexpr std::uint16_t FIRST = 0xFA5;
constexpr std::uint16_t LAST = 0xFA6;
const std::vector<std::uint16_t> WORDS = {0x12FF, 0xABCD};
const Events LOADS_AND_COMMIT = {"40 00 05 ff", "48 00 05 12", "40 00 06 cd", "48 00 06 ab",
                                 "4c 0f a5 00"};
const Events READ_BACK = {"20 0f a5 00", "28 0f a5 00", "20 0f a6 00", "28 0f a6 00"};

struct PollCase {
    const char* name;
    // What is sent until the page is written: the ready/busy poll, or a read of the first byte
    // of the page that is not 0xFF (the high byte of the first word: its low byte is 0xFF).
    const char* poll;
};

void PrintTo(const PollCase& c, std::ostream* os)
{
    *os << c.name;
}

const PollCase poll_cases[] = {
    {"ATmega8515", "28 0f a5 00"},
    {"ATmega8", "28 0f a5 00"},
    {"ATtiny85", "f0 00 00 00"},
    {"ATmega88", "f0 00 00 00"},
};

class PageSequence : public ::testing::TestWithParam<PollCase> {};

TEST_P(PageSequence, loads_low_byte_first_commits_polls_until_written_and_reads_back)
{
    PagePart chip(GetParam().name);
    const Written written = write_page(chip, FIRST, LAST, WORDS);
    EXPECT_EQ(written.confirmed, 2u);
    EXPECT_EQ(written.err, "");
    EXPECT_EQ(chip.bench.bench.chip().flash[FIRST], 0x12FF);
    EXPECT_EQ(chip.bench.bench.chip().flash[LAST], 0xABCD);

    const Events events = chip.bench.events();
    ASSERT_GT(events.size(), LOADS_AND_COMMIT.size() + READ_BACK.size());
    EXPECT_EQ(Events(events.begin(), events.begin() + LOADS_AND_COMMIT.size()), LOADS_AND_COMMIT);
    EXPECT_EQ(Events(events.end() - READ_BACK.size(), events.end()), READ_BACK);
    const Events polls(events.begin() + LOADS_AND_COMMIT.size(), events.end() - READ_BACK.size());
    ASSERT_FALSE(polls.empty());
    EXPECT_EQ(static_cast<std::size_t>(std::count(polls.begin(), polls.end(), GetParam().poll)),
              polls.size())
        << testing::PrintToString(polls);
    // Polling stops within a poll of the page being written: no wait of its own beyond it.
    const std::uint32_t page_write = bench::find_part(GetParam().name)->times.flash;
    EXPECT_LE(polls.size(), page_write / FASTEST_INSTRUCTION + 2);
}

INSTANTIATE_TEST_SUITE_P(Parts, PageSequence, ::testing::ValuesIn(poll_cases), test::CaseName());

// The order the programmer keeps matters on the chip: a sequence that loads a word's high byte
// first leaves that byte of the flash unwritten, and the programmer's own write of the next word
// on the same chip takes both bytes.
TEST(PageWrite, a_high_byte_loaded_before_its_low_byte_leaves_that_byte_unwritten)
{
    PagePart chip("ATmega88");
    Link& link = chip.bench.link;
    send_instruction(link, 0x48, 0x00, 0x05, 0x12);
    send_instruction(link, 0x40, 0x00, 0x05, 0x34);
    send_instruction(link, 0x4C, 0x0F, 0xA5, 0x00);
    wait_write_time(link, chip.part().waits.flash_us);
    EXPECT_EQ(chip.bench.bench.chip().flash[FIRST], 0xFF34);

    const Written written = write_page(chip, LAST, LAST, {0xABCD});
    EXPECT_EQ(written.confirmed, 1u);
    EXPECT_EQ(written.err, "");
    EXPECT_EQ(chip.bench.bench.chip().flash[LAST], 0xABCD);
}

TEST(PageWrite, erased_words_are_only_read_back)
{
    PagePart chip("ATtiny85");
    const std::vector<std::uint16_t> erased(32, 0xFFFF);
    const Written written = write_page(chip, 0x20, 0x3F, erased);
    EXPECT_EQ(written.confirmed, 32u);
    EXPECT_EQ(written.err, "");
    Events reads;
    char text[16];
    for (unsigned a = 0x20; a <= 0x3F; ++a) {
        std::snprintf(text, sizeof text, "20 00 %02x 00", a);
        reads.push_back(text);
        std::snprintf(text, sizeof text, "28 00 %02x 00", a);
        reads.push_back(text);
    }
    EXPECT_EQ(chip.bench.events(), reads);
}

// Flash only clears bits: a word written over a cell that holds 0 bits where the word has 1s
// does not read back. The first such byte is reported as a byte write reports it.
struct FailureCase {
    const char* name;
    std::uint16_t address;
    std::uint16_t held;
    std::uint32_t confirmed;
    const char* err;
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

const FailureCase failure_cases[] = {
    {"low_byte_of_the_second_word", LAST, 0x0000, 1,
     "Error! Write to flash memory low byte 0xfa6 failed! (0x0!=0xcd)\n"},
    {"high_byte_of_the_first_word", FIRST, 0x00FF, 0,
     "Error! Write to flash memory high byte 0xfa5 failed! (0x0!=0x12)\n"},
};

class PageFailure : public ::testing::TestWithParam<std::tuple<FailureCase, PollCase>> {};

TEST_P(PageFailure, first_word_that_does_not_read_back_is_reported_and_ends_the_count)
{
    const auto& [c, part] = GetParam();
    bench::Chip held(*bench::find_part(part.name));
    held.flash[c.address] = c.held;
    PagePart chip(part.name, held);
    const Written written = write_page(chip, FIRST, LAST, WORDS);
    EXPECT_EQ(written.confirmed, c.confirmed);
    EXPECT_EQ(written.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(Cases, PageFailure,
                         ::testing::Combine(::testing::ValuesIn(failure_cases),
                                            ::testing::Values(poll_cases[0], poll_cases[2])),
                         [](const auto& test_case) {
                             return std::string(std::get<0>(test_case.param).name) + "_" +
                                    std::get<1>(test_case.param).name;
                         });

// A chip whose self-timed write runs slower than its datasheet's wait: the chip's answer ends
// the wait, by value as by the ready/busy poll; only a write that runs past four times that wait
// is given up and shows at the read-back.
struct SlowWriteCase {
    const char* name;
    const char* part;
    std::uint32_t write_cycle_percent;
    std::uint32_t confirmed;
    const char* err;
};

void PrintTo(const SlowWriteCase& c, std::ostream* os)
{
    *os << c.name;
}

const SlowWriteCase slow_write_cases[] = {
    {"atmega8_polled_by_value_at_150_percent", "ATmega8", 150, 2, ""},
    {"atmega8515_polled_by_value_at_300_percent", "ATmega8515", 300, 2, ""},
    {"attiny85_ready_busy_at_150_percent", "ATtiny85", 150, 2, ""},
    {"atmega8_polled_by_value_never_finishing", "ATmega8", 500, 0,
     "Error! Write to flash memory high byte 0xfa5 failed! (0xff!=0x12)\n"},
    {"attiny85_ready_busy_never_finishing", "ATtiny85", 500, 0,
     "Error! Write to flash memory low byte 0xfa5 failed! (0x0!=0xff)\n"},
};

class SlowPageWrite : public ::testing::TestWithParam<SlowWriteCase> {};

TEST_P(SlowPageWrite, waits_for_the_chip_up_to_four_times_the_datasheet_wait)
{
    const SlowWriteCase& c = GetParam();
    bench::BenchConfig config = config_of(c.part);
    config.target_faults.write_cycle_percent = c.write_cycle_percent;
    test::ProgrammingBench chip_on_bench(config, bench::Chip(*config.part));
    testing::internal::CaptureStderr();
    const std::uint32_t confirmed = write_flash_page(
        chip_on_bench.link, chip_on_bench.program.part(), FIRST, LAST, WORDS.data());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
    EXPECT_EQ(confirmed, c.confirmed);
}

INSTANTIATE_TEST_SUITE_P(Cases, SlowPageWrite, ::testing::ValuesIn(slow_write_cases),
                         test::CaseName());

struct PageBurnOutput {
    bool result;
    std::string out;
    std::string err;
};

PageBurnOutput burn(PagePart& chip, const MemoryImage& image)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const bool result = burn_memory(chip.bench.link, chip.part(), EepromWrite::EVERY_BYTE,
                                    MemoryKind::FILE_PROGRAM, image);
    const std::string err = testing::internal::GetCapturedStderr();
    return {result, testing::internal::GetCapturedStdout(), err};
}

Events commits(const Events& events)
{
    Events found;
    std::copy_if(events.begin(), events.end(), std::back_inserter(found),
                 [](const std::string& event) { return event.rfind("4c ", 0) == 0; });
    return found;
}

TEST(PageBurn, commits_each_page_with_a_word_to_write_and_skips_the_erased_ones)
{
    PagePart chip("ATtiny85");
    MemoryImage image;
    // Page 0 whole, page 1 all 0xFFFF, page 2 from its second word, page 3 its first word only.
    for (std::uint16_t a = 0; a <= 0x60; ++a) {
        image.words[a] = a >= 0x20 && a < 0x40 ? 0xFFFF : static_cast<std::uint16_t>(a * 3);
    }
    image.words[0x40] = 0xFFFF;
    image.start = 0;
    image.end = 0x60;
    const PageBurnOutput output = burn(chip, image);
    EXPECT_TRUE(output.result);
    EXPECT_EQ(output.out, "writing Flash memory (0-96)\n.\n");
    EXPECT_EQ(output.err, "");
    EXPECT_EQ(commits(chip.bench.events()), (Events{"4c 00 00 00", "4c 00 40 00", "4c 00 60 00"}));
    for (std::uint16_t a = 0; a <= 0x60; ++a) {
        ASSERT_EQ(chip.bench.bench.chip().flash[a], image.words[a]) << "address " << a;
    }
    EXPECT_EQ(chip.bench.bench.chip().flash[0x61], 0xFFFF);
}

TEST(PageBurn, stops_after_the_page_with_the_failed_word_and_ends_the_line_of_dots)
{
    bench::Chip held(*bench::find_part("ATmega88"));
    held.flash[149] = 0x0000;
    PagePart chip("ATmega88", held);
    const auto word = [](std::size_t address) {
        return static_cast<std::uint16_t>(0x4000 + 2 * address);
    };
    MemoryImage image;
    for (std::size_t a = 0; a < MEM_IMAGE_WORDS; ++a) image.words[a] = word(a);
    image.start = 0;
    image.end = 4095;

    const PageBurnOutput output = burn(chip, image);

    EXPECT_FALSE(output.result);
    EXPECT_EQ(output.out, "writing Flash memory (0-4095)\n..\n");
    EXPECT_EQ(output.err, "Error! Write to flash memory low byte 0x095 failed! (0x0!=0x2a)\n");
    const auto& flash = chip.bench.bench.chip().flash;
    // The page of address 149 (128 to 159) was committed whole; none after it was.
    for (std::size_t a = 0; a < 160; ++a) {
        ASSERT_EQ(flash[a], a == 149 ? 0x0000 : word(a)) << "address " << a;
    }
    for (std::size_t a = 160; a < flash.size(); ++a) {
        ASSERT_EQ(flash[a], 0xFFFF) << "address " << a;
    }
}

TEST(PageRows, alter_program_writes_its_one_word_through_the_page_buffer)
{
    PagePart chip("ATtiny85");
    const test::ConsoleInput input("0x123\nabcd\n");
    chip.bench.program.console = input.console();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    command_alter_program(chip.bench.program);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Flash memory write address (0...4095) [0]: 16-bit word to write (0x0...0xffff) "
              "[0x0]: ");
    const Events events = chip.bench.events();
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(Events(events.begin(), events.begin() + 3),
              (Events{"40 00 03 cd", "48 00 03 ab", "4c 01 23 00"}));
    EXPECT_EQ(chip.bench.bench.chip().flash[0x123], 0xABCD);
    EXPECT_EQ(chip.bench.bench.chip().flash[0x122], 0xFFFF);
    EXPECT_EQ(chip.bench.bench.chip().flash[0x124], 0xFFFF);
}

struct LockRowCase {
    const char* name;
    const char* input;
    const char* sent;
    std::uint8_t programmed;
};

void PrintTo(const LockRowCase& c, std::ostream* os)
{
    *os << c.name;
}

const LockRowCase lock_row_cases[] = {
    {"write_protect", "1\ny\n", "ac e0 00 fe", bench::LOCK_LB1},
    {"write_and_read_protect", "2\ny\n", "ac e0 00 fc", bench::LOCK_LB1 | bench::LOCK_LB2},
};

class PageLockRow : public ::testing::TestWithParam<LockRowCase> {};

// The boot lock bits programmed before stay programmed: the lock byte's other bits are sent as 1s.
TEST_P(PageLockRow, programs_lb1_or_both_and_leaves_the_boot_lock_bits)
{
    const LockRowCase& c = GetParam();
    constexpr std::uint8_t BOOT_LOCK_BITS = 0x0C;
    bench::Chip held(*bench::find_part("ATmega8"));
    held.lock_bits = BOOT_LOCK_BITS;
    PagePart chip("ATmega8", held);
    const test::ConsoleInput input(c.input);
    chip.bench.program.console = input.console();
    testing::internal::CaptureStdout();
    command_write_lock_bits(chip.bench.program);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              test::LOCK_MENU +
                  (c.programmed == bench::LOCK_LB1 ? test::LOCK_CHOICE_1 : test::LOCK_CHOICE_2) +
                  "Sending command\n");
    const Events events = chip.bench.events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0], c.sent);
    EXPECT_EQ(chip.bench.bench.chip().lock_bits, BOOT_LOCK_BITS | c.programmed);
}

INSTANTIATE_TEST_SUITE_P(Cases, PageLockRow, ::testing::ValuesIn(lock_row_cases), test::CaseName());

}  // namespace
}  // namespace lptprog
