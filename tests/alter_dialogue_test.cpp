#include "ui/rows/alter_dialogue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "image/memory_image.h"
#include "tests/case_name.h"
#include "tests/console_input.h"
#include "tests/programming_bench.h"

namespace lptprog {
namespace {

constexpr int NONE = -1;
const std::string FLASH_PROMPTS =
    "Flash memory write address (0...4095) [0]: 16-bit word to write (0x0...0xffff) [0x0]: ";
const std::string EEPROM_PROMPTS =
    "EEPROM write address (0...511) [0]: 8-bit byte to write (0x0...0xff) [0x0]: ";

struct AlterCase {
    const char* name;
    bool (*alter)(Program& program);
    bool eeprom;
    std::string input;
    int stuck_flash;
    bool result;
    std::string out;
    std::string err;
    std::uint16_t address;
    // What the image and the chip hold at the address afterwards.
    std::uint16_t image_word;
    std::uint16_t chip_word;
};

void PrintTo(const AlterCase& c, std::ostream* os)
{
    *os << c.name;
}

const AlterCase alter_cases[] = {
    {"program_word_is_stored_and_written", alter_program_memory, false, "10\nabcd\n", NONE, 1,
     FLASH_PROMPTS, "", 10, 0xABCD, 0xABCD},
    {"refused_write_keeps_the_new_word_in_the_image", alter_program_memory, false, "10\nabcd\n", 10,
     0, FLASH_PROMPTS, "Error! Write to flash memory low byte 0x00a failed! (0xff!=0xcd)\n", 10,
     0xABCD, 0xFFFF},
    {"failed_value_prompt_stores_and_writes_nothing", alter_program_memory, false, "10\nxyz\n",
     NONE, 0, FLASH_PROMPTS + "Non-numeric input!\n", "", 10, 0xFFFF, 0xFFFF},
    {"eeprom_byte_is_stored_and_written", alter_eeprom_memory, true, "0x1ff\n5a\n", NONE, 1,
     EEPROM_PROMPTS, "", 0x1FF, 0x5A, 0x5A},
};

class Alter : public ::testing::TestWithParam<AlterCase> {};

TEST_P(Alter, stores_the_value_before_writing_it)
{
    const AlterCase& c = GetParam();
    test::ProgrammingBench chip_on_bench(
        c.stuck_flash == NONE ? bench::BenchConfig{} : test::stuck_flash_at(c.stuck_flash));
    const test::ConsoleInput input(c.input);
    chip_on_bench.program.console = input.console();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const bool result = c.alter(chip_on_bench.program);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(result, c.result);
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(err, c.err);
    const MemoryImage& image = chip_on_bench.program.mem_image;
    EXPECT_EQ(image.words[c.address], c.image_word);
    const bench::Chip& chip = chip_on_bench.bench.chip();
    EXPECT_EQ(c.eeprom ? chip.eeprom[c.address] : chip.flash[c.address], c.chip_word);
    // Altering never moves the image range.
    EXPECT_EQ(image.start, 0);
    EXPECT_EQ(image.end, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, Alter, ::testing::ValuesIn(alter_cases), test::CaseName());

}  // namespace
}  // namespace lptprog
