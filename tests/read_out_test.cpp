#include "device/read_out.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "image/memory_image.h"
#include "tests/chip_on_bench.h"

namespace lptprog {
namespace {

using Events = std::vector<std::string>;
using Words = std::uint16_t[MEM_IMAGE_WORDS];
using Read = bool (*)(Link& link, std::uint16_t start, std::uint16_t end, Words& words);

// The listings as reads that always read to the end.
bool list_program(Link& link, std::uint16_t start, std::uint16_t end, Words& words)
{
    list_program_memory(link, start, end, words);
    return true;
}

// The EEPROM listing keeps nothing of what it reads.
bool list_eeprom(Link& link, std::uint16_t start, std::uint16_t end, Words&)
{
    list_eeprom_memory(link, start, end);
    return true;
}

// A chip in programming mode whose every cell tells its address apart from its neighbours, and
// erased words for the read-out to fill.
class ReadOut : public test::ChipOnBench {
protected:
    void SetUp() override
    {
        test::ChipOnBench::SetUp();
        std::fill(std::begin(words), std::end(words), 0xFFFF);
        for (std::size_t a = 0; a < bench.chip().flash.size(); ++a) {
            bench.chip().flash[a] = static_cast<std::uint16_t>(0xA000 + a);
        }
        for (std::size_t a = 0; a < bench.chip().eeprom.size(); ++a) {
            bench.chip().eeprom[a] = static_cast<std::uint8_t>(a * 7);
        }
        enter_programming_mode();
    }

    Words words;
};

struct SequenceCase {
    const char* behaviour;
    Read read;
    std::int16_t start;
    std::int16_t end;
    Events events;
};

void PrintTo(const SequenceCase& c, std::ostream* os)
{
    *os << c.behaviour;
}

// The high byte of a word is read first; reads need no delay.
const SequenceCase sequence_cases[] = {
    {"read_program_memory",
     read_program_memory,
     0x1FF,
     0x200,
     {"28 01 ff 00", "20 01 ff 00", "28 02 00 00", "20 02 00 00"}},
    {"list_program_memory", list_program, 0xFFF, 0xFFF, {"28 0f ff 00", "20 0f ff 00"}},
    {"read_eeprom_memory", read_eeprom_memory, 0xFF, 0x100, {"a0 00 ff 00", "a0 01 00 00"}},
    {"list_eeprom_memory", list_eeprom, 0x1FE, 0x1FF, {"a0 01 fe 00", "a0 01 ff 00"}},
};

class ReadOutSequence : public ReadOut, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(ReadOutSequence, one_read_instruction_per_byte_in_ascending_order)
{
    const SequenceCase& c = GetParam();
    testing::internal::CaptureStdout();
    c.read(link, c.start, c.end, words);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(events(), c.events);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadOutSequence, ::testing::ValuesIn(sequence_cases),
                         [](const auto& test_case) {
                             return std::string(test_case.param.behaviour);
                         });

TEST_F(ReadOut, read_program_memory_fills_only_the_range_of_the_words_passed)
{
    read_program_memory(link, 3, 4095, words);
    EXPECT_EQ(words[2], 0xFFFF);
    EXPECT_EQ(words[3], 0xA003);
    EXPECT_EQ(words[4095], 0xAFFF);
    // The memory image is the caller's business.
    EXPECT_EQ(program.mem_image.words[3], 0xFFFF);
    EXPECT_EQ(program.mem_image.start, 0);
    EXPECT_EQ(program.mem_image.end, 0);
}

TEST_F(ReadOut, read_eeprom_memory_leaves_high_halves_0)
{
    read_eeprom_memory(link, 0, 511, words);
    for (int a = 0; a <= 511; ++a) {
        ASSERT_EQ(words[a], static_cast<std::uint8_t>(a * 7)) << "address " << a;
    }
    EXPECT_EQ(words[512], 0xFFFF);
}

TEST_F(ReadOut, program_listing_keeps_what_it_read_and_eeprom_listing_nothing)
{
    read_program_memory(link, 0, 100, words);
    bench.chip().flash[5] = 0x1234;
    bench.chip().eeprom[6] = 0x56;
    testing::internal::CaptureStdout();
    list_program_memory(link, 0, 10, words);
    list_eeprom_memory(link, 0, 10);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(words[5], 0x1234);
    EXPECT_EQ(words[6], 0xA006);
    EXPECT_EQ(words[11], 0xA00B);
}

struct TraceCase {
    const char* behaviour;
    Read read;
    std::int16_t start;
    std::int16_t end;
    std::string out;
};

void PrintTo(const TraceCase& c, std::ostream* os)
{
    *os << c.behaviour;
}

// The chip echoes each byte one byte late, and the last byte sent before was 00.
const TraceCase trace_cases[] = {
    {"read_program_memory_traces_address_high_and_low_byte", read_program_memory, 5, 6,
     "0005 : [cmd: 28 adr_hi: 00 adr_lo: 05 data: 00 -> 00 28 00 a0]\n"
     "a0 [cmd: 20 adr_hi: 00 adr_lo: 05 data: 00 -> 00 20 00 05]\n"
     "05\n"
     "0006 : [cmd: 28 adr_hi: 00 adr_lo: 06 data: 00 -> 00 28 00 a0]\n"
     "a0 [cmd: 20 adr_hi: 00 adr_lo: 06 data: 00 -> 00 20 00 06]\n"
     "06\n"},
    {"read_eeprom_memory_traces_address_and_byte", read_eeprom_memory, 1, 2,
     "0001 : [cmd: a0 adr_hi: 00 adr_lo: 01 data: 00 -> 00 a0 00 07]\n"
     "07 0002 : [cmd: a0 adr_hi: 00 adr_lo: 02 data: 00 -> 00 a0 00 0e]\n"
     "0e "},
    {"list_program_memory_traces_as_it_reads", list_program, 5, 5,
     "0005 : [cmd: 28 adr_hi: 00 adr_lo: 05 data: 00 -> 00 28 00 a0]\n"
     "a0 [cmd: 20 adr_hi: 00 adr_lo: 05 data: 00 -> 00 20 00 05]\n"
     "05\n"
     "\n0005 : a005\n"},
    {"list_eeprom_memory_has_only_the_instruction_trace", list_eeprom, 1, 1,
     "[cmd: a0 adr_hi: 00 adr_lo: 01 data: 00 -> 00 a0 00 07]\n"
     "\n001 : 07\n"},
};

class ReadOutTrace : public ReadOut, public ::testing::WithParamInterface<TraceCase> {};

TEST_P(ReadOutTrace, debug_output)
{
    const TraceCase& c = GetParam();
    link.reporter.tracing = true;
    testing::internal::CaptureStdout();
    c.read(link, c.start, c.end, words);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadOutTrace, ::testing::ValuesIn(trace_cases),
                         [](const auto& test_case) {
                             return std::string(test_case.param.behaviour);
                         });

}  // namespace
}  // namespace lptprog
