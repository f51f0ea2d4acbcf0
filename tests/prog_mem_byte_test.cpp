#include "device/prog_mem_byte.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "sim/bench.h"
#include "tests/eeprom_settings.h"
#include "tests/programming_bench.h"

namespace lptprog {
namespace {

using Events = std::vector<std::string>;

// One delay unit outlasts the chip's 4 ms write cycle, so a byte the chip takes shows at the
// first read.
constexpr std::int32_t FACTOR = 4000;
constexpr int NOT_STUCK = -1;

Events repeated(const std::string& event, int times)
{
    return Events(times, event);
}

Events joined(Events first, const Events& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The arguments of the call, in prog_mem_byte's order.
struct Call {
    MemoryType type;
    std::int16_t adr_hi;
    std::int16_t adr_lo;
    std::int16_t value;
};

// The chip and the program before the call: erased, no stuck cell, no trace unless set here.
struct Setup {
    // What EEPROM byte 7 holds.
    std::uint8_t eeprom_7 = 0xFF;
    int stuck_flash = NOT_STUCK;
    int stuck_eeprom = NOT_STUCK;
    bool debug = false;
};

Setup eeprom_7_holding(std::uint8_t value)
{
    Setup setup;
    setup.eeprom_7 = value;
    return setup;
}

Setup eeprom_7_stuck_holding(std::uint8_t value)
{
    Setup setup = eeprom_7_holding(value);
    setup.stuck_eeprom = 7;
    return setup;
}

Setup flash_stuck_at(int address, bool debug = false)
{
    Setup setup;
    setup.stuck_flash = address;
    setup.debug = debug;
    return setup;
}

Setup eeprom_stuck_at(int address)
{
    Setup setup;
    setup.stuck_eeprom = address;
    return setup;
}

struct Outcome {
    std::int16_t result;
    // The accesses with EVERY_BYTE (lptprog) and with SKIP_EQUAL (lptprog-ee).
    Events events;
    Events events_skip_equal;
    std::string err;
};

// The same accesses whatever the build setting.
Outcome in_both(std::int16_t result, const Events& events, const std::string& err = "")
{
    return {result, events, events, err};
}

struct ByteCase {
    const char* name;
    Call call;
    Setup setup;
    Outcome expected;
};

const Events POLL_FAILED_FLASH = repeated("20 0a bc 00", 10001);
const std::string FLASH_FAILED =
    "Error! Write to flash memory low byte 0xabc failed! (0xff!=0x12)\n";

const ByteCase byte_cases[] = {
    // 0xff and 0x7f read as "busy" too: they are read back once the write cycle is over.
    {"value_0x1ff_is_written_as_0xff_and_read_back_after_the_wait",
     {MemoryType::MEM_FLASH_LOW, 0x01, 0x23, 0x1FF},
     {},
     in_both(255, {"40 01 23 ff", "delay 5", "20 01 23 00"})},
    {"value_0x7f_is_read_back_after_the_wait",
     {MemoryType::MEM_FLASH_HIGH, 0x01, 0x23, 0x7F},
     {},
     in_both(0x7F, {"48 01 23 7f", "delay 5", "28 01 23 00"})},
    {"value_0x7f_that_the_chip_does_not_take_fails",
     {MemoryType::MEM_FLASH_LOW, 0x0A, 0xBC, 0x7F},
     flash_stuck_at(0xABC),
     in_both(-1, joined({"40 0a bc 7f", "delay 5"}, POLL_FAILED_FLASH),
             "Error! Write to flash memory low byte 0xabc failed! (0xff!=0x7f)\n")},
    {"low_byte_shown_at_once_costs_one_write_and_one_read",
     {MemoryType::MEM_FLASH_LOW, 0x0A, 0xBC, 0x34},
     {},
     in_both(0x34, {"40 0a bc 34", "delay 1", "20 0a bc 00"})},
    {"program_address_keeps_four_high_bits",
     {MemoryType::MEM_FLASH_HIGH, 0x1F, 0x45, 0x12},
     {},
     in_both(0x12, {"48 0f 45 12", "delay 1", "28 0f 45 00"})},
    {"eeprom_address_keeps_one_high_bit",
     {MemoryType::MEM_EEPROM, 0x03, 0x45, 0x12},
     {},
     {0x12,
      {"c0 01 45 12", "delay 1", "a0 01 45 00"},
      {"a0 01 45 00", "c0 01 45 12", "delay 1", "a0 01 45 00"},
      ""}},
    {"unconfirmed_byte_fails_after_10001_reads",
     {MemoryType::MEM_FLASH_LOW, 0x0A, 0xBC, 0x12},
     flash_stuck_at(0xABC),
     in_both(-1, joined({"40 0a bc 12", "delay 1"}, POLL_FAILED_FLASH), FLASH_FAILED)},
    {"unconfirmed_byte_fails_after_3_reads_in_debug_mode",
     {MemoryType::MEM_FLASH_LOW, 0x0A, 0xBC, 0x12},
     flash_stuck_at(0xABC, true),
     in_both(-1, joined({"40 0a bc 12", "delay 1"}, repeated("20 0a bc 00", 3)), FLASH_FAILED)},
    {"failure_message_prints_three_address_digits",
     {MemoryType::MEM_EEPROM, 0x00, 0x05, 0x12},
     eeprom_stuck_at(5),
     {-1, joined({"c0 00 05 12", "delay 1"}, repeated("a0 00 05 00", 10001)),
      joined({"a0 00 05 00", "c0 00 05 12", "delay 1"}, repeated("a0 00 05 00", 10001)),
      "Error! Write to EEPROM memory byte 0x005 failed! (0xff!=0x12)\n"}},
    {"eeprom_byte_that_holds_the_value",
     {MemoryType::MEM_EEPROM, 0x00, 0x07, 0x12},
     eeprom_7_holding(0x12),
     {0x12, {"c0 00 07 12", "delay 1", "a0 00 07 00"}, {"a0 00 07 00"}, ""}},
    {"eeprom_0xff_over_another_value",
     {MemoryType::MEM_EEPROM, 0x00, 0x07, 0xFF},
     eeprom_7_holding(0x12),
     {0xFF,
      {"c0 00 07 ff", "delay 5", "a0 00 07 00"},
      {"a0 00 07 00", "c0 00 07 ff", "delay 5", "a0 00 07 00"},
      ""}},
    {"eeprom_0xff_over_0xff",
     {MemoryType::MEM_EEPROM, 0x00, 0x07, 0xFF},
     {},
     {0xFF, {"c0 00 07 ff", "delay 5", "a0 00 07 00"}, {"a0 00 07 00"}, ""}},
    {"eeprom_0xff_that_the_chip_does_not_take_fails",
     {MemoryType::MEM_EEPROM, 0x00, 0x07, 0xFF},
     eeprom_7_stuck_holding(0x12),
     {-1, joined({"c0 00 07 ff", "delay 5"}, repeated("a0 00 07 00", 10001)),
      joined({"a0 00 07 00", "c0 00 07 ff", "delay 5"}, repeated("a0 00 07 00", 10001)),
      "Error! Write to EEPROM memory byte 0x007 failed! (0x12!=0xff)\n"}},
};

void PrintTo(const ByteCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProgMemByte : public ::testing::TestWithParam<std::tuple<ByteCase, EepromWrite>> {};

TEST_P(ProgMemByte, sends_polls_and_reports_as_the_eeprom_setting_says)
{
    const auto& [c, eeprom_write] = GetParam();
    bench::BenchConfig config;
    if (c.setup.stuck_flash != NOT_STUCK) config.target_faults.stuck_flash.set(c.setup.stuck_flash);
    if (c.setup.stuck_eeprom != NOT_STUCK) {
        config.target_faults.stuck_eeprom.set(c.setup.stuck_eeprom);
    }
    bench::Chip chip;
    chip.eeprom[7] = c.setup.eeprom_7;
    test::ProgrammingBench chip_on_bench(config, chip, FACTOR);
    chip_on_bench.link.reporter.tracing = c.setup.debug;

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const std::int16_t result =
        prog_mem_byte(chip_on_bench.link, default_part(), eeprom_write, c.call.type, c.call.adr_hi,
                      c.call.adr_lo, c.call.value);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(result, c.expected.result);
    EXPECT_EQ(err, c.expected.err);
    const Events& expected =
        eeprom_write == EepromWrite::SKIP_EQUAL ? c.expected.events_skip_equal : c.expected.events;
    EXPECT_EQ(chip_on_bench.events(), expected);
    // The trace is one line per instruction sent, and only while debugging.
    const auto instructions = std::count_if(expected.begin(), expected.end(),
                                            [](const auto& e) { return e.rfind("delay", 0) != 0; });
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), c.setup.debug ? instructions : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgMemByte,
                         ::testing::Combine(::testing::ValuesIn(byte_cases), test::EEPROM_SETTINGS),
                         test::CaseAndProgramName());

}  // namespace
}  // namespace lptprog
