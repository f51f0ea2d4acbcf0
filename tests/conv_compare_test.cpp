// Comparing images in lptprog-conv: cells a file does not give count as erased, flash words are
// little-endian, and the whole report for each outcome.
#include "conv/compare.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/case_name.h"
#include "tests/conv_byte_images.h"

namespace lptprog::conv {
namespace {

using test::Bytes;
using test::image_of;

Bytes counting_bytes(std::size_t count)
{
    Bytes bytes;
    for (std::size_t address = 0; address < count; ++address) {
        bytes.emplace_back(address, static_cast<std::uint8_t>(address));
    }
    return bytes;
}

// The report's lines for the first ten words of counting_bytes against an empty image.
const std::string COUNTING_WORDS_DIFFER =
    "a.hex and b.rom differ in program memory:\n"
    "  000000: 0100 ffff\n"
    "  000001: 0302 ffff\n"
    "  000002: 0504 ffff\n"
    "  000003: 0706 ffff\n"
    "  000004: 0908 ffff\n"
    "  000005: 0b0a ffff\n"
    "  000006: 0d0c ffff\n"
    "  000007: 0f0e ffff\n"
    "  000008: 1110 ffff\n"
    "  000009: 1312 ffff\n";

struct CompareCase {
    const char* name;
    const DeviceMemory* memory;
    Bytes first;
    Bytes second;
    std::string report;
};

void PrintTo(const CompareCase& c, std::ostream* os)
{
    *os << c.name;
}

const CompareCase compare_cases[] = {
    {"same_bytes",
     &PROGRAM_MEMORY,
     {{0, 0x0C}, {1, 0xC0}},
     {{0, 0x0C}, {1, 0xC0}},
     "a.hex and b.rom hold the same program memory\n"},
    // A ROM file saved by -sp drops the trailing 0xFFFF words that the HEX file gives.
    {"missing_words_count_as_erased",
     &PROGRAM_MEMORY,
     {{0, 0x0C}, {1, 0xC0}, {2, 0xFF}, {3, 0xFF}},
     {{0, 0x0C}, {1, 0xC0}},
     "a.hex and b.rom hold the same program memory\n"},
    {"half_given_word_has_an_erased_byte",
     &PROGRAM_MEMORY,
     {{4, 0x12}},
     {{4, 0x12}, {5, 0xFF}},
     "a.hex and b.rom hold the same program memory\n"},
    {"half_given_word_differs_in_its_other_byte",
     &PROGRAM_MEMORY,
     {{4, 0x12}},
     {{4, 0x12}, {5, 0x00}},
     "a.hex and b.rom differ in program memory:\n"
     "  000002: ff12 0012\n"
     "1 word differs\n"},
    {"word_is_little_endian",
     &PROGRAM_MEMORY,
     {{0x34, 0xCD}, {0x35, 0xAB}},
     {},
     "a.hex and b.rom differ in program memory:\n"
     "  00001a: abcd ffff\n"
     "1 word differs\n"},
    {"last_flash_word",
     &PROGRAM_MEMORY,
     {},
     {{0x1FFF, 0x00}},
     "a.hex and b.rom differ in program memory:\n"
     "  000fff: ffff 00ff\n"
     "1 word differs\n"},
    {"ten_differences_are_all_listed",
     &PROGRAM_MEMORY,
     counting_bytes(20),
     {},
     COUNTING_WORDS_DIFFER + "10 words differ\n"},
    {"more_than_ten_are_counted",
     &PROGRAM_MEMORY,
     counting_bytes(24),
     {},
     COUNTING_WORDS_DIFFER + "12 words differ\n"},
    {"eeprom_same",
     &EEPROM_MEMORY,
     {{0, 0x6C}, {1, 0xFF}},
     {{0, 0x6C}},
     "a.hex and b.rom hold the same EEPROM\n"},
    {"eeprom_bytes",
     &EEPROM_MEMORY,
     {{0, 0x6C}, {0x1FF, 0x5A}},
     {{0, 0x6D}},
     "a.hex and b.rom differ in EEPROM:\n"
     "  0000: 6c 6d\n"
     "  01ff: 5a ff\n"
     "2 bytes differ\n"},
};

class Compare : public ::testing::TestWithParam<CompareCase> {};

TEST_P(Compare, reports_the_differing_cells)
{
    const CompareCase& c = GetParam();
    const auto differences =
        find_differences(*c.memory, image_of(*c.memory, c.first), image_of(*c.memory, c.second));
    EXPECT_EQ(comparison_report(*c.memory, "a.hex", "b.rom", differences), c.report);
}

INSTANTIATE_TEST_SUITE_P(Cases, Compare, ::testing::ValuesIn(compare_cases), test::CaseName());

}  // namespace
}  // namespace lptprog::conv
