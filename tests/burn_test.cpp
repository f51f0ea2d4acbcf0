#include "image/burn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "device/prog_mem_byte.h"
#include "image/memory_image.h"
#include "image/memory_kind.h"
#include "tests/case_name.h"
#include "tests/programming_bench.h"

namespace lptprog {
namespace {

using Events = std::vector<std::string>;

struct Output {
    std::int16_t result;
    std::string out;
    std::string err;
};

Output burn(std::int16_t kind)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const std::int16_t result = burn_memory(kind);
    const std::string err = testing::internal::GetCapturedStderr();
    return {result, testing::internal::GetCapturedStdout(), err};
}

std::size_t write_instructions(const Events& events)
{
    return std::count_if(events.begin(), events.end(), [](const std::string& event) {
        return event.rfind("40 ", 0) == 0 || event.rfind("48 ", 0) == 0 ||
               event.rfind("c0 ", 0) == 0;
    });
}

// Over an erased image: every byte is 0xFF.
struct RangeCase {
    const char* name;
    std::int16_t kind;
    std::uint16_t start;
    std::uint16_t end;
    Output expected;
    std::size_t writes;
    // lptprog-ee leaves erased EEPROM bytes alone: they hold 0xFF already.
    std::size_t writes_skip_equal;
};

void PrintTo(const RangeCase& c, std::ostream* os)
{
    *os << c.name;
}

const RangeCase range_cases[] = {
    {"one_address_prints_one_dot",
     FILE_PROGRAM,
     7,
     7,
     {1, "writing Flash memory (7-7)\n.\n", ""},
     2,
     2},
    {"hundred_addresses_print_one_dot",
     FILE_PROGRAM,
     0,
     99,
     {1, "writing Flash memory (0-99)\n.\n", ""},
     200,
     200},
    {"hundred_and_one_addresses_print_two_dots",
     FILE_PROGRAM,
     3995,
     4095,
     {1, "writing Flash memory (3995-4095)\n..\n", ""},
     202,
     202},
    {"eeprom_writes_one_byte_per_address",
     FILE_EEPROM,
     311,
     511,
     {1, "writing EEPROM memory (311-511)\n...\n", ""},
     201,
     0},
    {"empty_range_of_a_load_without_lines",
     FILE_PROGRAM,
     0xFFFF,
     0xFFFF,
     {0, "writing Flash memory (-1--1)\n", "Error! Flash memory buffer not in range 0...4095!!\n"},
     0,
     0},
    {"eeprom_range_beyond_511_is_reported_as_flash",
     FILE_EEPROM,
     0,
     512,
     {0, "writing EEPROM memory (0-512)\n", "Error! Flash memory buffer not in range 0...511!!\n"},
     0,
     0},
    {"unknown_kind", 102, 0, 0, {0, "", "Error! burn_memory: bad type (0x66)!\n"}, 0, 0},
};

class BurnRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(BurnRange, prints_dots_and_writes_every_address_of_the_range)
{
    const RangeCase& c = GetParam();
    test::ProgrammingBench chip_on_bench;
    mem_start = c.start;
    mem_end = c.end;
    const Output output = burn(c.kind);
    EXPECT_EQ(output.result, c.expected.result);
    EXPECT_EQ(output.out, c.expected.out);
    EXPECT_EQ(output.err, c.expected.err);
    EXPECT_EQ(write_instructions(chip_on_bench.events()),
              EEPROM_SKIP_EQUAL ? c.writes_skip_equal : c.writes);
    // The burn reads the range and never changes it.
    EXPECT_EQ(mem_start, c.start);
    EXPECT_EQ(mem_end, c.end);
}

INSTANTIATE_TEST_SUITE_P(Cases, BurnRange, ::testing::ValuesIn(range_cases), test::CaseName());

struct WordCase {
    const char* name;
    std::int16_t kind;
    Events events;
    // With EEPROM_SKIP_EQUAL on, each EEPROM byte is read before it is written.
    Events events_skip_equal;
};

void PrintTo(const WordCase& c, std::ostream* os)
{
    *os << c.name;
}

// One delay unit outlasts the write cycle: each byte shows at the first read.
const WordCase word_cases[] = {
    {"program_word_is_written_low_byte_then_high_byte",
     FILE_PROGRAM,
     {"40 01 23 cd", "delay 1", "20 01 23 00", "48 01 23 ab", "delay 1", "28 01 23 00"},
     {"40 01 23 cd", "delay 1", "20 01 23 00", "48 01 23 ab", "delay 1", "28 01 23 00"}},
    {"eeprom_gets_the_low_byte_only",
     FILE_EEPROM,
     {"c0 01 23 cd", "delay 1", "a0 01 23 00"},
     {"a0 01 23 00", "c0 01 23 cd", "delay 1", "a0 01 23 00"}},
};

class BurnWord : public ::testing::TestWithParam<WordCase> {};

TEST_P(BurnWord, sends_the_bytes_of_the_image_word)
{
    const WordCase& c = GetParam();
    test::ProgrammingBench chip_on_bench({}, {}, 4000);
    mem_image[0x123] = 0xABCD;
    mem_start = mem_end = 0x123;
    const Output output = burn(c.kind);
    EXPECT_EQ(output.result, 1);
    EXPECT_EQ(output.err, "");
    EXPECT_EQ(chip_on_bench.events(), EEPROM_SKIP_EQUAL ? c.events_skip_equal : c.events);
}

INSTANTIATE_TEST_SUITE_P(Cases, BurnWord, ::testing::ValuesIn(word_cases), test::CaseName());

TEST(Burn, stops_at_the_first_failed_byte_without_a_line_end)
{
    // Word 150 of the range, address 149, never takes a write.
    test::ProgrammingBench chip_on_bench(test::stuck_flash_at(149));
    // Even low bytes: never 0xFF, which the stuck cell, erased, would show as written.
    const auto word = [](std::size_t address) {
        return static_cast<std::uint16_t>(0x4000 + 2 * address);
    };
    for (std::size_t a = 0; a < MEM_IMAGE_WORDS; ++a) mem_image[a] = word(a);
    mem_start = 0;
    mem_end = 4095;

    const Output output = burn(FILE_PROGRAM);

    EXPECT_EQ(output.result, 0);
    EXPECT_EQ(output.out, "writing Flash memory (0-4095)\n..");
    EXPECT_EQ(output.err, "Error! Write to flash memory low byte 0x095 failed! (0xff!=0x2a)\n");
    const auto& flash = chip_on_bench.bench.chip().flash;
    for (std::size_t a = 0; a < 149; ++a) ASSERT_EQ(flash[a], word(a)) << "address " << a;
    for (std::size_t a = 149; a < MEM_IMAGE_WORDS; ++a)
        ASSERT_EQ(flash[a], 0xFFFF) << "address " << a;
}

}  // namespace
}  // namespace lptprog
