#include "ui/rows/alter_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "image/memory_image.h"
#include "tests/case_name.h"
#include "tests/programming_bench.h"

namespace lptprog {
namespace {

struct OptionCase {
    const char* name;
    void (*option)(Program& program, const char* option, char* const* args);
    const char* address;
    const char* value;
    bool eeprom;
    std::uint16_t chip_address;
    std::uint16_t chip_word;
};

void PrintTo(const OptionCase& c, std::ostream* os)
{
    *os << c.name;
}

// The address is read with C conventions, the value as hexadecimal.
const OptionCase option_cases[] = {
    {"decimal_address_and_hexadecimal_word", option_alter_program, "10", "1234", false, 10, 0x1234},
    {"hexadecimal_address_and_short_word", option_alter_program, "0x10", "ff", false, 16, 0x00FF},
    {"eeprom_byte", option_alter_eeprom, "0777", "5a", true, 0x1FF, 0x5A},
};

class AlterOption : public ::testing::TestWithParam<OptionCase> {};

TEST_P(AlterOption, writes_the_chip_and_leaves_the_image_alone)
{
    const OptionCase& c = GetParam();
    // The write of 0xFF cannot be polled: the wait before it is read back must outlast the write
    // cycle, or the chip ignores the next byte.
    test::ProgrammingBench chip_on_bench({}, {}, 4000);
    std::string address = c.address;
    std::string value = c.value;
    char* const args[] = {address.data(), value.data()};

    testing::internal::CaptureStdout();
    c.option(chip_on_bench.program, c.eeprom ? "-ae" : "-ap", args);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    const bench::Chip& chip = chip_on_bench.bench.chip();
    EXPECT_EQ(c.eeprom ? chip.eeprom[c.chip_address] : chip.flash[c.chip_address], c.chip_word);
    const MemoryImage& image = chip_on_bench.program.mem_image;
    for (std::size_t a = 0; a < MEM_IMAGE_WORDS; ++a) {
        ASSERT_EQ(image.words[a], 0xFFFF) << "address " << a;
    }
    EXPECT_EQ(image.start, 0);
    EXPECT_EQ(image.end, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, AlterOption, ::testing::ValuesIn(option_cases), test::CaseName());

}  // namespace
}  // namespace lptprog
