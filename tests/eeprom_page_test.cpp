// EEPROM written a page at a time on the parts with EEPROM pages, as the port and the chip see it:
// which bytes are loaded (every one, those not erased after a chip erase, those that differ for
// lptprog-ee), the commits, the read-back and its report; byte writes on the parts without pages.
#include "device/eeprom_page_write.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "burn/burn.h"
#include "device/programming_mode.h"
#include "image/memory_image.h"
#include "image/memory_kind.h"
#include "sim/chip.h"
#include "sim/part.h"
#include "tests/case_name.h"
#include "tests/programming_bench.h"

namespace lptprog {
namespace {

using EepromEvents = std::vector<std::string>;
using EepromCells = std::vector<std::pair<std::uint16_t, std::uint8_t>>;

// The instructions that write EEPROM: byte writes, page loads and page commits.
EepromEvents eeprom_writes(const EepromEvents& events)
{
    EepromEvents found;
    std::copy_if(events.begin(), events.end(), std::back_inserter(found),
                 [](const std::string& event) {
                     return event.rfind("c0 ", 0) == 0 || event.rfind("c1 ", 0) == 0 ||
                            event.rfind("c2 ", 0) == 0;
                 });
    return found;
}

bench::BenchConfig bench_of(const char* part_name)
{
    bench::BenchConfig config;
    config.part = bench::find_part(part_name);
    return config;
}

// The chip erase of -ce, in the same run as the burn; its line on standard output is not the
// burn's.
void erase(test::ProgrammingBench& chip_on_bench)
{
    testing::internal::CaptureStdout();
    const std::optional<DeviceCodes> codes =
        chip_erase(chip_on_bench.link, chip_on_bench.program.part().waits.erase_us,
                   codes_entering_without_echo());
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(codes);
    chip_on_bench.recorder.log.clear();
}

struct EepromBurnOutput {
    bool result;
    std::string out;
    std::string err;
};

EepromBurnOutput burn_eeprom(test::ProgrammingBench& chip_on_bench, EepromWrite eeprom_write,
                             const MemoryImage& image)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const bool result = burn_memory(chip_on_bench.link, chip_on_bench.program.part(), eeprom_write,
                                    MemoryKind::FILE_EEPROM, image);
    const std::string err = testing::internal::GetCapturedStderr();
    return {result, testing::internal::GetCapturedStdout(), err};
}

// Addresses 2 to 9: the end of the first page of four bytes, a page of 0xFF, and the start of the
// third page.
const EepromCells IMAGE = {{2, 0x11}, {3, 0xFF}, {4, 0xFF}, {5, 0xFF},
                           {6, 0xFF}, {7, 0xFF}, {8, 0x22}, {9, 0x33}};
// The chip beforehand: the third page's bytes hold their values already.
const EepromCells HELD = {{3, 0x44}, {5, 0x55}, {8, 0x22}, {9, 0x33}, {12, 0x66}};

const EepromEvents EVERY_BYTE_LOADED = {"c1 00 02 11", "c1 00 03 ff", "c2 00 00 00", "c1 00 00 ff",
                                        "c1 00 01 ff", "c1 00 02 ff", "c1 00 03 ff", "c2 00 04 00",
                                        "c1 00 00 22", "c1 00 01 33", "c2 00 08 00"};

struct EepromBurnCase {
    const char* name;
    const char* part;
    EepromWrite eeprom_write;
    // A chip erase earlier in the run.
    bool erased;
    // The chip's EESAVE fuse programmed: the erase leaves the EEPROM as it was.
    bool eesave;
    EepromEvents writes;
};

void PrintTo(const EepromBurnCase& c, std::ostream* os)
{
    *os << c.name;
}

const EepromBurnCase eeprom_burn_cases[] = {
    {"attiny85_loads_every_byte_page_by_page", "ATtiny85", EepromWrite::EVERY_BYTE, false, false,
     EVERY_BYTE_LOADED},
    {"atmega328p_loads_every_byte_page_by_page", "ATmega328P", EepromWrite::EVERY_BYTE, false,
     false, EVERY_BYTE_LOADED},
    // The page of 0xFF is neither loaded nor committed.
    {"attiny85_after_an_erase_leaves_the_erased_bytes_out",
     "ATtiny85",
     EepromWrite::EVERY_BYTE,
     true,
     false,
     {"c1 00 02 11", "c2 00 00 00", "c1 00 00 22", "c1 00 01 33", "c2 00 08 00"}},
    {"atmega328p_after_an_erase_leaves_the_erased_bytes_out",
     "ATmega328P",
     EepromWrite::EVERY_BYTE,
     true,
     false,
     {"c1 00 02 11", "c2 00 00 00", "c1 00 00 22", "c1 00 01 33", "c2 00 08 00"}},
    {"attiny85_after_an_erase_that_eesave_kept_loads_every_byte", "ATtiny85",
     EepromWrite::EVERY_BYTE, true, true, EVERY_BYTE_LOADED},
    // The third page holds its bytes: left alone; of the others only the bytes that differ.
    {"lptprog_ee_loads_only_the_bytes_that_differ",
     "ATtiny85",
     EepromWrite::SKIP_EQUAL,
     false,
     false,
     {"c1 00 02 11", "c1 00 03 ff", "c2 00 00 00", "c1 00 01 ff", "c2 00 04 00"}},
    {"lptprog_ee_after_an_erase_reads_the_chip_all_the_same",
     "ATmega328P",
     EepromWrite::SKIP_EQUAL,
     true,
     false,
     {"c1 00 02 11", "c2 00 00 00", "c1 00 00 22", "c1 00 01 33", "c2 00 08 00"}},
    // No EEPROM page instructions: a byte write for each address.
    {"atmega8_writes_byte_by_byte",
     "ATmega8",
     EepromWrite::EVERY_BYTE,
     true,
     false,
     {"c0 00 02 11", "c0 00 03 ff", "c0 00 04 ff", "c0 00 05 ff", "c0 00 06 ff", "c0 00 07 ff",
      "c0 00 08 22", "c0 00 09 33"}},
    {"atmega8515_writes_byte_by_byte",
     "ATmega8515",
     EepromWrite::EVERY_BYTE,
     false,
     false,
     {"c0 00 02 11", "c0 00 03 ff", "c0 00 04 ff", "c0 00 05 ff", "c0 00 06 ff", "c0 00 07 ff",
      "c0 00 08 22", "c0 00 09 33"}},
};

class EepromPageBurn : public ::testing::TestWithParam<EepromBurnCase> {};

TEST_P(EepromPageBurn, loads_what_the_chip_needs_and_leaves_exactly_the_image)
{
    const EepromBurnCase& c = GetParam();
    bench::Chip before(*bench::find_part(c.part));
    for (const auto& [address, value] : HELD) before.eeprom[address] = value;
    if (c.eesave) before.fuses[bench::FUSE_HIGH] &= ~0x08;
    test::ProgrammingBench chip_on_bench(bench_of(c.part), before);
    if (c.erased) erase(chip_on_bench);
    MemoryImage image;
    for (const auto& [address, value] : IMAGE) image.words[address] = value;
    image.start = 2;
    image.end = 9;

    const EepromBurnOutput output = burn_eeprom(chip_on_bench, c.eeprom_write, image);

    EXPECT_TRUE(output.result);
    EXPECT_EQ(output.out, "writing EEPROM memory (2-9)\n.\n");
    EXPECT_EQ(output.err, "");
    EXPECT_EQ(eeprom_writes(chip_on_bench.events()), c.writes);
    bench::Chip expected = before;
    if (c.erased && !c.eesave) expected.eeprom.fill(0xFF);
    for (const auto& [address, value] : IMAGE) expected.eeprom[address] = value;
    EXPECT_EQ(chip_on_bench.bench.chip().eeprom, expected.eeprom);
}

INSTANTIATE_TEST_SUITE_P(Cases, EepromPageBurn, ::testing::ValuesIn(eeprom_burn_cases),
                         test::CaseName());

// A byte the chip does not take is reported as a byte write reports it, and the burn ends after
// its page; the bytes before it are counted in the dots.
TEST(EepromPageBurnFailure, stuck_byte_is_reported_and_ends_the_burn_after_its_page)
{
    bench::BenchConfig config = bench_of("ATtiny85");
    config.target_faults.stuck_eeprom.set(5);
    test::ProgrammingBench chip_on_bench(config, bench::Chip(*config.part));
    MemoryImage image;
    for (std::uint16_t a = 0; a <= 200; ++a) image.words[a] = 0x12;
    image.start = 0;
    image.end = 200;

    const EepromBurnOutput output = burn_eeprom(chip_on_bench, EepromWrite::EVERY_BYTE, image);

    EXPECT_FALSE(output.result);
    EXPECT_EQ(output.out, "writing EEPROM memory (0-200)\n.\n");
    EXPECT_EQ(output.err, "Error! Write to EEPROM memory byte 0x005 failed! (0xff!=0x12)\n");
    const EepromEvents writes = eeprom_writes(chip_on_bench.events());
    EXPECT_EQ(std::count(writes.begin(), writes.end(), "c2 00 04 00"), 1);
    EXPECT_EQ(writes.back(), "c2 00 04 00");
    const auto& eeprom = chip_on_bench.bench.chip().eeprom;
    for (std::size_t a = 0; a < 8; ++a) EXPECT_EQ(eeprom[a], a == 5 ? 0xFF : 0x12) << a;
    EXPECT_EQ(eeprom[8], 0xFF);
}

// An altered byte is a page of one byte: only it is loaded, the page's others keep their cells.
TEST(EepromPageAlter, one_byte_is_loaded_and_committed_with_its_page)
{
    bench::Chip before(*bench::find_part("ATmega328P"));
    before.eeprom[0x122] = 0x77;
    test::ProgrammingBench chip_on_bench(bench_of("ATmega328P"), before);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(write_image_word(chip_on_bench.link, chip_on_bench.program.part(),
                                 EepromWrite::EVERY_BYTE, MemoryKind::FILE_EEPROM, 0x123, 0xAB5A));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(eeprom_writes(chip_on_bench.events()), (EepromEvents{"c1 00 03 5a", "c2 01 20 00"}));
    EXPECT_EQ(chip_on_bench.bench.chip().eeprom[0x123], 0x5A);
    EXPECT_EQ(chip_on_bench.bench.chip().eeprom[0x122], 0x77);
}

// The EEPROM page's wait is the ready/busy poll's: a write at 150 % of the datasheet's time is
// waited for, one that never finishes is given up and shows at the read-back.
struct SlowEepromCase {
    const char* name;
    std::uint32_t write_cycle_percent;
    bool result;
    const char* err;
};

void PrintTo(const SlowEepromCase& c, std::ostream* os)
{
    *os << c.name;
}

const SlowEepromCase slow_eeprom_cases[] = {
    {"at_150_percent", 150, true, ""},
    {"never_finishing", 500, false,
     "Error! Write to EEPROM memory byte 0x002 failed! (0xee!=0x11)\n"},
};

class SlowEepromPage : public ::testing::TestWithParam<SlowEepromCase> {};

TEST_P(SlowEepromPage, waits_for_the_chip_up_to_four_times_the_datasheet_wait)
{
    const SlowEepromCase& c = GetParam();
    bench::BenchConfig config = bench_of("ATtiny85");
    config.target_faults.write_cycle_percent = c.write_cycle_percent;
    test::ProgrammingBench chip_on_bench(config, bench::Chip(*config.part));
    MemoryImage image;
    for (const auto& [address, value] : IMAGE) image.words[address] = value;
    image.start = 2;
    image.end = 9;
    const EepromBurnOutput output = burn_eeprom(chip_on_bench, EepromWrite::EVERY_BYTE, image);
    EXPECT_EQ(output.result, c.result);
    EXPECT_EQ(output.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(Cases, SlowEepromPage, ::testing::ValuesIn(slow_eeprom_cases),
                         test::CaseName());

}  // namespace
}  // namespace lptprog
