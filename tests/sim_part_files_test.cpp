// The part in the bench's settings and its chip file: LPTPROG_SIM_PART, the stuck-cell ranges that
// follow the part, chip files of every part saved and loaded back, and the files refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "port/port.h"
#include "sim/bench.h"
#include "sim/chip_file.h"
#include "sim/config.h"
#include "tests/bench_environment.h"
#include "tests/case_name.h"
#include "tests/scratch_folder.h"
#include "tests/sim_bench_files.h"
#include "tests/sim_part_bench.h"

namespace bench {

namespace test = lptprog::test;

namespace {

using test::Environment;
using test::parse;
using test::part_named;
using test::read_bytes;
using test::write_bytes;

TEST(PartConfigTest, part_is_the_at90s8515_unless_named)
{
    for (const Environment& environment : {Environment{}, Environment{{"LPTPROG_SIM_PART", ""}}}) {
        BenchConfig config;
        std::string error;
        ASSERT_TRUE(parse(environment, config, error)) << error;
        EXPECT_STREQ(config.part->name, "AT90S8515");
    }
    BenchConfig config;
    std::string error;
    ASSERT_TRUE(parse({{"LPTPROG_SIM_PART", "attiny85"}}, config, error)) << error;
    EXPECT_STREQ(config.part->name, "ATtiny85");
}

struct RangeCase {
    const char* name;
    const char* part;
    const char* fault;
    const char* refusal;  // nullptr: accepted
};

class PartRangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(PartRangeTest, stuck_cells_lie_within_the_parts_memories)
{
    BenchConfig config;
    std::string error;
    const bool accepted =
        parse({{"LPTPROG_SIM_PART", GetParam().part}, {"LPTPROG_SIM_FAULT", GetParam().fault}},
              config, error);
    if (GetParam().refusal == nullptr) {
        EXPECT_TRUE(accepted) << error;
    } else {
        EXPECT_FALSE(accepted);
        EXPECT_EQ(error, GetParam().refusal);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PartRangeTest,
    ::testing::Values(
        RangeCase{"last_word_of_atmega1284p", "ATmega1284P", "stuck-flash=65535", nullptr},
        RangeCase{"last_byte_of_atmega1284p", "ATmega1284P", "stuck-eeprom=4095", nullptr},
        RangeCase{"last_word_of_atmega328p", "ATmega328P", "stuck-flash=0x3fff", nullptr},
        RangeCase{"beyond_atmega328p_flash", "ATmega328P", "stuck-flash=16384",
                  "LPTPROG_SIM_FAULT: bad value \"stuck-flash=16384\" (stuck-flash takes a word "
                  "address 0 to 16383)"},
        RangeCase{"beyond_atmega1284p_flash", "ATmega1284P", "stuck-flash=65536",
                  "LPTPROG_SIM_FAULT: bad value \"stuck-flash=65536\" (stuck-flash takes a word "
                  "address 0 to 65535)"},
        RangeCase{"beyond_attiny13_flash", "ATtiny13", "stuck-flash=512",
                  "LPTPROG_SIM_FAULT: bad value \"stuck-flash=512\" (stuck-flash takes a word "
                  "address 0 to 511)"},
        RangeCase{"beyond_attiny13_eeprom", "ATtiny13", "stuck-eeprom=64",
                  "LPTPROG_SIM_FAULT: bad value \"stuck-eeprom=64\" (stuck-eeprom takes a byte "
                  "address 0 to 63)"},
        RangeCase{"beyond_at90s2313_eeprom", "AT90S2313", "stuck-eeprom=128",
                  "LPTPROG_SIM_FAULT: bad value \"stuck-eeprom=128\" (stuck-eeprom takes a byte "
                  "address 0 to 127)"}),
    test::CaseName());

const char ALL_PARTS[] =
    "AT90S8515, AT90S8535, AT90S2313, AT90S1200, AT90S4433, ATmega8515, ATmega8535, ATmega8, "
    "ATmega16, ATmega32, ATmega48, ATmega48P, ATmega88, ATmega88P, ATmega168, ATmega168P, "
    "ATmega328, ATmega328P, ATmega164P, ATmega324P, ATmega644P, ATmega1284P, ATtiny13, ATtiny25, "
    "ATtiny45, ATtiny85, ATtiny24, ATtiny44, ATtiny84, ATtiny2313, ATtiny2313A";

TEST(PartConfigTest, a_name_of_no_part_is_refused_with_the_parts)
{
    BenchConfig config;
    config.chip_path = "untouched";
    std::string error;
    EXPECT_FALSE(parse({{"LPTPROG_SIM_PART", "ATmega2560"}}, config, error));
    EXPECT_EQ(error, std::string("LPTPROG_SIM_PART: bad value \"ATmega2560\" (the parts are ") +
                         ALL_PARTS + ")");
    EXPECT_EQ(config.chip_path, "untouched");
}

// A chip with something in every field of its part's file: lock bits, fuses and calibration
// bytes changed where the part has them.
Chip filled_chip(const Part& part)
{
    Chip chip(part);
    for (std::size_t i = 0; i < chip.flash.size(); ++i) {
        chip.flash[i] = static_cast<std::uint16_t>(i * 37);
    }
    for (std::size_t i = 0; i < chip.eeprom.size(); ++i) {
        chip.eeprom[i] = static_cast<std::uint8_t>(i * 7);
    }
    chip.lock_bits = LOCK_LB1;
    for (std::size_t byte = 0; byte < FUSE_BYTES; ++byte) {
        chip.fuses[byte] ^= part.fuses.bytes[byte].bits & 0x01;
    }
    for (std::size_t index = 0; index < part.calibration.count; ++index) {
        chip.calibration[index] = static_cast<std::uint8_t>(0x40 + index);
    }
    return chip;
}

void put_u32(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The documented version-3 layout, written out independently of the bench's own encoder.
std::vector<std::uint8_t> version_3_bytes(const Chip& chip, const std::string& name,
                                          std::uint32_t flash_words, std::uint32_t eeprom_bytes)
{
    const std::string magic = "LPTPROG SIM CHIP";
    std::vector<std::uint8_t> bytes(magic.begin(), magic.end());
    bytes.push_back(3);
    bytes.push_back(chip.lock_bits);
    std::string field = name;
    field.resize(16, '\0');
    bytes.insert(bytes.end(), field.begin(), field.end());
    put_u32(bytes, flash_words);
    put_u32(bytes, eeprom_bytes);
    bytes.insert(bytes.end(), chip.fuses.begin(), chip.fuses.end());
    bytes.insert(bytes.end(), chip.calibration.begin(), chip.calibration.end());
    for (const std::uint16_t word : chip.flash) {
        bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(word >> 8));
    }
    bytes.insert(bytes.end(), chip.eeprom.begin(), chip.eeprom.end());
    return bytes;
}

std::vector<std::uint8_t> version_3_bytes(const Chip& chip)
{
    return version_3_bytes(chip, chip.part().name, chip.part().flash_words,
                           chip.part().eeprom_bytes);
}

class PartChipFileTest : public ::testing::TestWithParam<const char*> {
protected:
    std::unique_ptr<Bench> open(const char* part, std::string& error)
    {
        BenchConfig config;
        config.part = &part_named(part);
        config.chip_path = path_;
        return Bench::open(config, error);
    }

    test::ScratchFolder folder_;
    const std::string path_ = folder_.file("target.chip");
};

TEST_P(PartChipFileTest, chip_of_every_part_saves_in_its_version_and_loads_back)
{
    const Part& part = part_named(GetParam());
    std::string error;
    auto bench = open(GetParam(), error);
    ASSERT_TRUE(bench) << error;
    EXPECT_EQ(bench->chip(), Chip(part));
    bench->chip() = filled_chip(part);
    ASSERT_TRUE(bench->finish(error)) << error;

    const std::vector<std::uint8_t> saved = read_bytes(path_);
    if (std::strcmp(GetParam(), "AT90S8515") == 0) {
        EXPECT_EQ(saved.size(), CHIP_FILE_SIZE);
        EXPECT_EQ(saved[16], 1);
    } else {
        EXPECT_EQ(saved, version_3_bytes(filled_chip(part)));
    }
    bench = open(GetParam(), error);
    ASSERT_TRUE(bench) << error;
    EXPECT_EQ(bench->chip(), filled_chip(part));
}

INSTANTIATE_TEST_SUITE_P(Parts, PartChipFileTest,
                         ::testing::Values("AT90S8515", "AT90S8535", "AT90S2313", "AT90S1200",
                                           "AT90S4433", "ATmega8515", "ATmega8", "ATmega16",
                                           "ATmega48", "ATmega88", "ATmega328P", "ATmega1284P",
                                           "ATtiny13", "ATtiny85", "ATtiny84", "ATtiny2313A"));

TEST(PartChipFileSizeTest, version_3_file_is_its_header_and_the_parts_memories)
{
    EXPECT_EQ(chip_file_size(part_named("AT90S8515")), 8722u);
    EXPECT_EQ(chip_file_size(part_named("ATtiny85")), 49u + 8192 + 512);
    EXPECT_EQ(chip_file_size(part_named("ATmega1284P")), 49u + 131072 + 4096);
}

struct PartRefusalCase {
    const char* name;
    const char* bench_part;
    std::function<std::vector<std::uint8_t>()> file;
    const char* reason;  // after "LPTPROG_SIM_CHIP: ", '@' standing for the path
};

class PartChipFileRefusalTest : public ::testing::TestWithParam<PartRefusalCase> {
protected:
    test::ScratchFolder folder_;
    const std::string path_ = folder_.file("target.chip");
};

TEST_P(PartChipFileRefusalTest, file_not_of_the_benchs_part_is_refused_whole)
{
    const PartRefusalCase& c = GetParam();
    write_bytes(path_, c.file());
    BenchConfig config;
    config.part = &part_named(c.bench_part);
    config.chip_path = path_;
    std::string error;
    EXPECT_FALSE(Bench::open(config, error));
    std::string reason = c.reason;
    reason.replace(reason.find('@'), 1, path_);
    EXPECT_EQ(error, "LPTPROG_SIM_CHIP: " + reason);

    const Chip before = filled_chip(*config.part);
    Chip chip = before;
    EXPECT_FALSE(load_chip_file(path_, chip, error));
    EXPECT_EQ(chip, before);
}

// A good ATmega328P file with one byte changed.
std::function<std::vector<std::uint8_t>()> m328p_with(std::size_t offset, std::uint8_t value)
{
    return [offset, value] {
        auto bytes = version_3_bytes(filled_chip(part_named("ATmega328P")));
        bytes.at(offset) = value;
        return bytes;
    };
}

std::vector<std::uint8_t> at90s8515_file()
{
    const std::string magic = "LPTPROG SIM CHIP";
    std::vector<std::uint8_t> bytes(magic.begin(), magic.end());
    bytes.push_back(1);
    bytes.resize(CHIP_FILE_SIZE, 0xFF);
    bytes[17] = 0;
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Files, PartChipFileRefusalTest,
    ::testing::Values(
        PartRefusalCase{"at90s8515_file_on_another_part", "ATmega328P", at90s8515_file,
                        "\"@\" holds an AT90S8515, but the bench's part is the ATmega328P (set "
                        "LPTPROG_SIM_PART=AT90S8515 to use this file)"},
        PartRefusalCase{"other_part_on_the_default_bench", "AT90S8515",
                        [] { return version_3_bytes(filled_chip(part_named("ATmega328P"))); },
                        "\"@\" holds an ATmega328P, but the bench's part is the AT90S8515 (set "
                        "LPTPROG_SIM_PART=ATmega328P to use this file)"},
        PartRefusalCase{"same_signature_other_row", "ATtiny2313A",
                        [] { return version_3_bytes(filled_chip(part_named("ATtiny2313"))); },
                        "\"@\" holds an ATtiny2313, but the bench's part is the ATtiny2313A (set "
                        "LPTPROG_SIM_PART=ATtiny2313 to use this file)"},
        PartRefusalCase{"unknown_version", "ATmega328P", m328p_with(16, 2),
                        "\"@\" is a chip file of version 2; this bench reads version 3"},
        PartRefusalCase{"unknown_part", "ATmega328P",
                        [] {
                            const Chip chip = filled_chip(part_named("ATmega328P"));
                            return version_3_bytes(chip, "ATmega2560", 16384, 1024);
                        },
                        "\"@\" holds a part this bench does not have (\"ATmega2560\")"},
        PartRefusalCase{"letter_variant_is_no_row_name", "ATmega8",
                        [] {
                            const Chip chip = filled_chip(part_named("ATmega8"));
                            return version_3_bytes(chip, "ATmega8A", 4096, 512);
                        },
                        "\"@\" holds a part this bench does not have (\"ATmega8A\")"},
        PartRefusalCase{"name_not_zero_padded", "ATmega328P", m328p_with(18 + 15, 'X'),
                        "\"@\" is damaged (its part name is not text)"},
        PartRefusalCase{"name_empty", "ATmega328P", m328p_with(18, 0),
                        "\"@\" is damaged (its part name is not text)"},
        PartRefusalCase{"at90s8515_in_version_3", "AT90S8515",
                        [] {
                            return version_3_bytes(filled_chip(part_named("AT90S8515")),
                                                   "AT90S8515", 4096, 512);
                        },
                        "\"@\" is damaged (an AT90S8515 is kept in version 1)"},
        PartRefusalCase{"sizes_not_the_parts", "ATmega328P", m328p_with(35, 0x20),
                        "\"@\" is damaged (8192 flash words and 1024 EEPROM bytes; an ATmega328P "
                        "has 16384 and 1024)"},
        PartRefusalCase{"header_cut_short", "ATmega328P",
                        [] {
                            auto bytes = version_3_bytes(filled_chip(part_named("ATmega328P")));
                            bytes.resize(30);
                            return bytes;
                        },
                        "\"@\" is damaged (30 bytes, a chip file has 33841)"},
        PartRefusalCase{"truncated", "ATmega328P",
                        [] {
                            auto bytes = version_3_bytes(filled_chip(part_named("ATmega328P")));
                            bytes.pop_back();
                            return bytes;
                        },
                        "\"@\" is damaged (33840 bytes, a chip file has 33841)"},
        PartRefusalCase{"too_long", "ATmega328P",
                        [] {
                            auto bytes = version_3_bytes(filled_chip(part_named("ATmega328P")));
                            bytes.push_back(0xFF);
                            return bytes;
                        },
                        "\"@\" is damaged (longer than 33841 bytes, a chip file has 33841)"},
        PartRefusalCase{"lock_bit_the_part_lacks", "ATtiny85",
                        [] {
                            auto bytes = version_3_bytes(filled_chip(part_named("ATtiny85")));
                            bytes[17] = 0x04;
                            return bytes;
                        },
                        "\"@\" is damaged (lock byte 0x04 has bits the ATtiny85 does not have)"},
        PartRefusalCase{"fuse_bit_the_part_lacks", "ATmega328P", m328p_with(44, 0xF7),
                        "\"@\" is damaged (extended fuse byte 0xf7 programs bits the ATmega328P "
                        "does not have)"},
        PartRefusalCase{"fuse_byte_the_part_lacks", "ATmega8",
                        [] {
                            auto bytes = version_3_bytes(filled_chip(part_named("ATmega8")));
                            bytes[44] = 0x00;
                            return bytes;
                        },
                        "\"@\" is damaged (extended fuse byte 0x00 programs bits the ATmega8 "
                        "does not have)"},
        PartRefusalCase{"calibration_byte_the_part_lacks", "ATmega328P", m328p_with(46, 0x00),
                        "\"@\" is damaged (calibration byte 1 is 0x00; an ATmega328P has 1)"}),
    test::CaseName());

constexpr const char* VARIABLES[] = {"LPTPROG_SIM_PART", "LPTPROG_SIM_CHIP", "LPTPROG_SIM_CABLE",
                                     "LPTPROG_SIM_FAULT", "LPTPROG_SIM_VCD"};

// In the child: only the given variables set, then the bench started; returns the bench.
lptprog::Port& start_with(const Environment& environment)
{
    for (const char* name : VARIABLES) ::unsetenv(name);
    for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
    return start_bench("lptprog-sim");
}

TEST(PartStartBenchTest, bad_part_ends_program_with_one_line)
{
    EXPECT_EXIT(start_with({{"LPTPROG_SIM_PART", "ATmega"}}), ::testing::ExitedWithCode(1),
                "^lptprog-sim: LPTPROG_SIM_PART: bad value \"ATmega\" \\(the parts are "
                "AT90S8515, .*, ATtiny2313A\\)\n$");
}

TEST(PartStartBenchTest, chip_file_of_another_part_ends_program_with_one_line)
{
    const test::ScratchFolder folder;
    const std::string path = folder.file("target.chip");
    std::string error;
    ASSERT_TRUE(save_chip_file(path, Chip(part_named("ATtiny85")), error)) << error;
    EXPECT_EXIT(start_with({{"LPTPROG_SIM_CHIP", path}}), ::testing::ExitedWithCode(1),
                "^lptprog-sim: LPTPROG_SIM_CHIP: \".*/target.chip\" holds an ATtiny85, but the "
                "bench's part is the AT90S8515 \\(set LPTPROG_SIM_PART=ATtiny85 to use this "
                "file\\)\n$");
}

TEST(PartStartBenchTest, chip_of_the_named_part_is_programmed_and_saved)
{
    const test::ScratchFolder folder;
    const std::string path = folder.file("target.chip");
    EXPECT_EXIT(
        {
            test::TestCable cable(
                start_with({{"LPTPROG_SIM_PART", "ATtiny85"}, {"LPTPROG_SIM_CHIP", path}}));
            if (cable.enable() == 1) cable.send({0xC0, 0x01, 0xFF, 0x5A});
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "^$");
    Chip chip(part_named("ATtiny85"));
    std::string error;
    ASSERT_TRUE(load_chip_file(path, chip, error)) << error;
    Chip expected(part_named("ATtiny85"));
    expected.eeprom[0x1FF] = 0x5A;
    EXPECT_EQ(chip, expected);
}

}  // namespace
}  // namespace bench
