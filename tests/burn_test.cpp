#include "burn/burn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "device/prog_mem_byte.h"
#include "image/memory_image.h"
#include "image/memory_kind.h"
#include "tests/eeprom_settings.h"
#include "tests/programming_bench.h"

namespace lptprog {
namespace {

using Events = std::vector<std::string>;

struct Output {
    bool result;
    std::string out;
    std::string err;
};

// A burn for the part that the program took at the chip's entry into programming mode.
Output burn(Program& program, EepromWrite eeprom_write, MemoryKind kind, const MemoryImage& image)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const bool result = burn_memory(program.link, program.part(), eeprom_write, kind, image);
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
    MemoryKind kind;
    std::uint32_t start;
    std::uint32_t end;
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
     MemoryKind::FILE_PROGRAM,
     7,
     7,
     {true, "writing Flash memory (7-7)\n.\n", ""},
     2,
     2},
    {"hundred_addresses_print_one_dot",
     MemoryKind::FILE_PROGRAM,
     0,
     99,
     {true, "writing Flash memory (0-99)\n.\n", ""},
     200,
     200},
    {"hundred_and_one_addresses_print_two_dots",
     MemoryKind::FILE_PROGRAM,
     3995,
     4095,
     {true, "writing Flash memory (3995-4095)\n..\n", ""},
     202,
     202},
    {"eeprom_writes_one_byte_per_address",
     MemoryKind::FILE_EEPROM,
     311,
     511,
     {true, "writing EEPROM memory (311-511)\n...\n", ""},
     201,
     0},
    {"empty_range_of_a_load_without_lines",
     MemoryKind::FILE_PROGRAM,
     EMPTY_RANGE,
     EMPTY_RANGE,
     {false, "writing Flash memory (-1--1)\n",
      "Error! Flash memory buffer not in range 0...4095!!\n"},
     0,
     0},
    {"eeprom_range_beyond_511_is_reported_as_flash",
     MemoryKind::FILE_EEPROM,
     0,
     512,
     {false, "writing EEPROM memory (0-512)\n",
      "Error! Flash memory buffer not in range 0...511!!\n"},
     0,
     0},
};

class BurnRange : public ::testing::TestWithParam<std::tuple<RangeCase, EepromWrite>> {};

TEST_P(BurnRange, prints_dots_and_writes_every_address_of_the_range)
{
    const auto& [c, eeprom_write] = GetParam();
    test::ProgrammingBench chip_on_bench;
    MemoryImage image;
    image.start = c.start;
    image.end = c.end;
    const Output output = burn(chip_on_bench.program, eeprom_write, c.kind, image);
    EXPECT_EQ(output.result, c.expected.result);
    EXPECT_EQ(output.out, c.expected.out);
    EXPECT_EQ(output.err, c.expected.err);
    EXPECT_EQ(write_instructions(chip_on_bench.events()),
              eeprom_write == EepromWrite::SKIP_EQUAL ? c.writes_skip_equal : c.writes);
    // The burn reads the range and never changes it.
    EXPECT_EQ(image.start, c.start);
    EXPECT_EQ(image.end, c.end);
}

INSTANTIATE_TEST_SUITE_P(Cases, BurnRange,
                         ::testing::Combine(::testing::ValuesIn(range_cases),
                                            test::EEPROM_SETTINGS),
                         test::CaseAndProgramName());

struct WordCase {
    const char* name;
    MemoryKind kind;
    Events events;
    // With SKIP_EQUAL (lptprog-ee), each EEPROM byte is read before it is written.
    Events events_skip_equal;
};

void PrintTo(const WordCase& c, std::ostream* os)
{
    *os << c.name;
}

// One delay unit outlasts the write cycle: each byte shows at the first read.
const WordCase word_cases[] = {
    {"program_word_is_written_low_byte_then_high_byte",
     MemoryKind::FILE_PROGRAM,
     {"40 01 23 cd", "delay 1", "20 01 23 00", "48 01 23 ab", "delay 1", "28 01 23 00"},
     {"40 01 23 cd", "delay 1", "20 01 23 00", "48 01 23 ab", "delay 1", "28 01 23 00"}},
    {"eeprom_gets_the_low_byte_only",
     MemoryKind::FILE_EEPROM,
     {"c0 01 23 cd", "delay 1", "a0 01 23 00"},
     {"a0 01 23 00", "c0 01 23 cd", "delay 1", "a0 01 23 00"}},
};

class BurnWord : public ::testing::TestWithParam<std::tuple<WordCase, EepromWrite>> {};

TEST_P(BurnWord, sends_the_bytes_of_the_image_word)
{
    const auto& [c, eeprom_write] = GetParam();
    test::ProgrammingBench chip_on_bench({}, {}, 4000);
    MemoryImage image;
    image.words[0x123] = 0xABCD;
    image.start = image.end = 0x123;
    const Output output = burn(chip_on_bench.program, eeprom_write, c.kind, image);
    EXPECT_TRUE(output.result);
    EXPECT_EQ(output.err, "");
    EXPECT_EQ(chip_on_bench.events(),
              eeprom_write == EepromWrite::SKIP_EQUAL ? c.events_skip_equal : c.events);
}

INSTANTIATE_TEST_SUITE_P(Cases, BurnWord,
                         ::testing::Combine(::testing::ValuesIn(word_cases), test::EEPROM_SETTINGS),
                         test::CaseAndProgramName());

class Burn : public ::testing::TestWithParam<EepromWrite> {};

TEST_P(Burn, stops_at_the_first_failed_byte_and_ends_the_line_of_dots)
{
    // Word 150 of the range, address 149, never takes a write.
    test::ProgrammingBench chip_on_bench(test::stuck_flash_at(149));
    // Even low bytes: never 0xFF, which the stuck cell, erased, would show as written.
    const auto word = [](std::size_t address) {
        return static_cast<std::uint16_t>(0x4000 + 2 * address);
    };
    MemoryImage image;
    for (std::size_t a = 0; a < MEM_IMAGE_WORDS; ++a) image.words[a] = word(a);
    image.start = 0;
    image.end = 4095;

    const Output output = burn(chip_on_bench.program, GetParam(), MemoryKind::FILE_PROGRAM, image);

    EXPECT_FALSE(output.result);
    EXPECT_EQ(output.out, "writing Flash memory (0-4095)\n..\n");
    EXPECT_EQ(output.err, "Error! Write to flash memory low byte 0x095 failed! (0xff!=0x2a)\n");
    const auto& flash = chip_on_bench.bench.chip().flash;
    for (std::size_t a = 0; a < 149; ++a) ASSERT_EQ(flash[a], word(a)) << "address " << a;
    for (std::size_t a = 149; a < flash.size(); ++a) ASSERT_EQ(flash[a], 0xFFFF) << "address " << a;
}

INSTANTIATE_TEST_SUITE_P(, Burn, test::EEPROM_SETTINGS, test::ProgramName());

}  // namespace
}  // namespace lptprog
