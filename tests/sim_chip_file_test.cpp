// The chip file: kept between runs, checked as a whole on load, replaced atomically on save.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "port/port.h"
#include "sim/bench.h"
#include "sim/chip_file.h"
#include "tests/case_name.h"
#include "tests/scratch_folder.h"
#include "tests/sim_bench_files.h"
#include "tests/sim_test_cable.h"

namespace bench {

namespace test = lptprog::test;

namespace {

using test::read_bytes;
using test::write_bytes;

// The documented layout, written out independently of the bench's own encoder.
std::vector<std::uint8_t> chip_file_bytes(const Chip& chip, std::uint8_t version = 1)
{
    const std::string magic = "LPTPROG SIM CHIP";
    std::vector<std::uint8_t> bytes(magic.begin(), magic.end());
    bytes.push_back(version);
    bytes.push_back(chip.lock_bits);
    for (const std::uint16_t word : chip.flash) {
        bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(word >> 8));
    }
    bytes.insert(bytes.end(), chip.eeprom.begin(), chip.eeprom.end());
    return bytes;
}

Chip sample_chip()
{
    Chip chip;
    for (std::size_t i = 0; i < FLASH_WORDS; ++i)
        chip.flash[i] = static_cast<std::uint16_t>(i * 37);
    for (std::size_t i = 0; i < EEPROM_BYTES; ++i)
        chip.eeprom[i] = static_cast<std::uint8_t>(i * 7);
    chip.lock_bits = LOCK_LB1;
    return chip;
}

class ChipFileTest : public ::testing::Test {
protected:
    std::unique_ptr<Bench> open(std::string& error)
    {
        BenchConfig config;
        config.chip_path = path_;
        return Bench::open(config, error);
    }

    test::ScratchFolder folder_;
    const std::string path_ = folder_.file("target.chip");
};

TEST_F(ChipFileTest, missing_file_is_an_erased_chip_saved_at_finish_in_documented_layout)
{
    std::string error;
    const auto bench = open(error);
    ASSERT_TRUE(bench) << error;
    EXPECT_EQ(bench->chip(), Chip{});
    EXPECT_FALSE(std::filesystem::exists(path_));

    // A program changes the chip through the cable; the file records it at the end.
    test::TestCable cable(*bench);
    ASSERT_EQ(cable.enable(), 1);
    cable.send({0xC0, 0x01, 0xFF, 0x42});
    cable.send({0xAC, 0xF9, 0x00, 0x00});
    bench->chip().flash[0x000] = 0x1234;
    bench->chip().flash[0xFFF] = 0xABCD;
    ASSERT_TRUE(bench->finish(error)) << error;

    Chip expected;
    expected.eeprom[0x1FF] = 0x42;
    expected.lock_bits = LOCK_LB1 | LOCK_LB2;
    expected.flash[0x000] = 0x1234;
    expected.flash[0xFFF] = 0xABCD;
    EXPECT_EQ(read_bytes(path_), chip_file_bytes(expected));
    EXPECT_FALSE(std::filesystem::exists(path_ + ".tmp"));
}

TEST_F(ChipFileTest, saved_chip_loads_back_unchanged)
{
    std::string error;
    auto bench = open(error);
    ASSERT_TRUE(bench) << error;
    bench->chip() = sample_chip();
    ASSERT_TRUE(bench->finish(error)) << error;
    bench = open(error);
    ASSERT_TRUE(bench) << error;
    EXPECT_EQ(bench->chip(), sample_chip());
}

struct RefusedCase {
    const char* name;
    std::function<void(const std::string& path)> make;
    const char* reason;  // the message after the variable's name, '@' standing for the path
};

class ChipFileRefusalTest : public ChipFileTest, public ::testing::WithParamInterface<RefusedCase> {
protected:
    std::string with_path(std::string reason) const
    {
        return reason.replace(reason.find('@'), 1, path_);
    }
};

TEST_P(ChipFileRefusalTest, bad_chip_file_is_refused_whole)
{
    GetParam().make(path_);
    std::string error;
    EXPECT_FALSE(open(error));
    EXPECT_EQ(error, "LPTPROG_SIM_CHIP: " + with_path(GetParam().reason));
    Chip chip = sample_chip();
    error.clear();
    EXPECT_FALSE(load_chip_file(path_, chip, error));
    EXPECT_EQ(chip, sample_chip());
}

std::vector<std::uint8_t> good_file()
{
    return chip_file_bytes(sample_chip());
}

INSTANTIATE_TEST_SUITE_P(
    Files, ChipFileRefusalTest,
    ::testing::Values(
        RefusedCase{"empty", [](const std::string& path) { write_bytes(path, {}); },
                    "\"@\" is not a chip file (it does not start with \"LPTPROG SIM CHIP\")"},
        RefusedCase{"wrong_magic",
                    [](const std::string& path) {
                        auto bytes = good_file();
                        bytes[8] = 'X';
                        write_bytes(path, bytes);
                    },
                    "\"@\" is not a chip file (it does not start with \"LPTPROG SIM CHIP\")"},
        RefusedCase{
            "newer_version",
            [](const std::string& path) { write_bytes(path, chip_file_bytes(sample_chip(), 2)); },
            "\"@\" is a chip file of version 2; this bench reads version 1"},
        RefusedCase{"truncated",
                    [](const std::string& path) {
                        auto bytes = good_file();
                        bytes.pop_back();
                        write_bytes(path, bytes);
                    },
                    "\"@\" is damaged (8721 bytes, a chip file has 8722)"},
        RefusedCase{"too_long",
                    [](const std::string& path) {
                        auto bytes = good_file();
                        bytes.push_back(0);
                        write_bytes(path, bytes);
                    },
                    "\"@\" is damaged (longer than 8722 bytes, a chip file has 8722)"},
        RefusedCase{"unknown_lock_bit",
                    [](const std::string& path) {
                        auto bytes = good_file();
                        bytes[17] = 0x04;
                        write_bytes(path, bytes);
                    },
                    "\"@\" is damaged (lock byte 0x04 has bits other than LB1 and LB2)"},
        RefusedCase{"unreadable",
                    [](const std::string& path) { std::filesystem::create_directory(path); },
                    "cannot read \"@\": Is a directory"}),
    test::CaseName());

TEST_F(ChipFileTest, failed_save_leaves_chip_file_untouched)
{
    write_bytes(path_, good_file());
    std::string error;
    const auto bench = open(error);
    ASSERT_TRUE(bench) << error;
    bench->chip() = Chip{};
    std::filesystem::create_directory(path_ + ".tmp");  // blocks the temporary file
    EXPECT_FALSE(bench->finish(error));
    EXPECT_EQ(error, "LPTPROG_SIM_CHIP: cannot write \"" + path_ + ".tmp\": Is a directory");
    EXPECT_EQ(read_bytes(path_), good_file());
}

}  // namespace
}  // namespace bench
