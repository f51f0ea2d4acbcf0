// lptprog-conv against the AVR toolchains as the independent side: programs built by avr-gcc
// and avra go through lptprog-conv onto the chip on the bench, come back through -sp and -se,
// and must equal what avr-objcopy makes of the same sections byte for byte; srec_cat's ROM file
// must hold the words lptprog-conv writes. A missing tool fails the test: CI installs them all.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/run_program.h"

namespace lptprog {
namespace {

using test::RunResult;
using test::TempDir;

const std::string DATA_DIR = std::string(LPTPROG_SOURCE_DIR) + "/tests/data/";

constexpr std::size_t FLASH_BYTES = 8192;
constexpr std::size_t EEPROM_BYTES = 512;

// The write cycle lasts 4000 port accesses; after a byte that cannot be polled (0xFF, 0x7F) the
// programmer waits 1 + 4 delay units, so 1000 accesses per unit cover it.
const std::string DELAY = "-x1000";

// The Debian package of each tool, for the message when it is missing.
const std::pair<const char*, const char*> tool_packages[] = {
    {"avr-gcc", "gcc-avr"},
    {"avr-objcopy", "binutils-avr"},
    {"avra", "avra"},
    {"srec_cat", "srecord"},
};

// The file's bytes, then erased bytes up to the size of the memory: what the chip holds after
// the file has been programmed into an erased chip.
std::string as_programmed(std::string bytes, std::size_t memory_size)
{
    bytes.resize(std::max(bytes.size(), memory_size), '\xFF');
    return bytes;
}

class ToolchainRoundTrip : public ::testing::Test {
protected:
    // The tool's path from PATH; empty after a failure that names the package to install.
    std::string tool(const std::string& name)
    {
        const char* path = std::getenv("PATH");
        std::string dirs = path != nullptr ? path : "";
        for (std::size_t start = 0; start <= dirs.size();) {
            std::size_t end = dirs.find(':', start);
            if (end == std::string::npos) end = dirs.size();
            const std::string candidate = dirs.substr(start, end - start) + "/" + name;
            if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
            start = end + 1;
        }
        std::string package = name;
        for (const auto& [tool_name, package_name] : tool_packages) {
            if (name == tool_name) package = package_name;
        }
        ADD_FAILURE() << name << " is not installed: install the Debian package " << package
                      << " (.ci/run installs it)";
        return "";
    }

    // Runs the program in the test's folder; false after a failure that shows its output.
    bool run_ok(const std::string& program, const std::vector<std::string>& args,
                const std::vector<std::pair<std::string, std::string>>& env = {})
    {
        if (program.empty()) return false;
        const RunResult result = test::run_program(program, args, "", env, dir.path());
        if (result.status == 0) return true;
        std::string command = program;
        for (const std::string& arg : args) command += " " + arg;
        ADD_FAILURE() << command << "\nended with status " << result.status << "\nstdout:\n"
                      << result.out << "\nstderr:\n"
                      << result.err;
        return false;
    }

    bool conv(const std::vector<std::string>& args) { return run_ok(LPTPROG_CONV_EXE, args); }

    // lptprog-sim on the chip kept in the test's folder, so that each run sees the last one's.
    RunResult sim(const std::vector<std::string>& args)
    {
        return test::run_program(LPTPROG_SIM_EXE, args, "",
                                 {{"LPTPROG_SIM_CHIP", dir.file("chip")}}, dir.path());
    }

    // flash.hex and eeprom.hex converted, programmed into an erased chip and saved back with
    // -sp and -se in a second run, as saved.rom and saved.eep, then converted back to HEX and
    // made binary by avr-objcopy as saved_flash.bin and saved_eeprom.bin.
    void through_the_chip()
    {
        const std::string objcopy = tool("avr-objcopy");
        ASSERT_TRUE(conv({"flash.hex", "flash.rom"}));
        ASSERT_TRUE(conv({"-e", "eeprom.hex", "eeprom.eep"}));

        RunResult result = sim({DELAY, "-ce", "-lp", "flash.rom", "-le", "eeprom.eep"});
        ASSERT_EQ(result.status, 0) << result.out << result.err;
        EXPECT_EQ(result.err, "");
        result = sim({DELAY, "-sp", "saved.rom", "-se", "saved.eep"});
        ASSERT_EQ(result.status, 0) << result.out << result.err;
        EXPECT_EQ(result.err, "");

        ASSERT_TRUE(conv({"saved.rom", "saved_flash.hex"}));
        ASSERT_TRUE(conv({"-e", "saved.eep", "saved_eeprom.hex"}));
        for (const char* memory : {"flash", "eeprom"}) {
            const std::string name = std::string("saved_") + memory;
            ASSERT_TRUE(run_ok(objcopy, {"-I", "ihex", "-O", "binary", "--gap-fill", "0xff",
                                         name + ".hex", name + ".bin"}));
        }
        // The same answer from lptprog-conv's own comparison, across the formats.
        EXPECT_TRUE(conv({"--compare", "flash.hex", "saved.rom"}));
        EXPECT_TRUE(conv({"-e", "--compare", "eeprom.hex", "saved.eep"}));
    }

    void expect_programmed(const std::string& flash_bin, const std::string& eeprom_bin)
    {
        const std::string flash = test::read_file(dir.file(flash_bin));
        const std::string eeprom = test::read_file(dir.file(eeprom_bin));
        EXPECT_EQ(as_programmed(test::read_file(dir.file("saved_flash.bin")), FLASH_BYTES),
                  as_programmed(flash, FLASH_BYTES));
        EXPECT_EQ(as_programmed(test::read_file(dir.file("saved_eeprom.bin")), EEPROM_BYTES),
                  as_programmed(eeprom, EEPROM_BYTES));
    }

    // The ROM file that srec_cat makes of flash.hex holds the words of lptprog-conv's: its
    // Atmel_Generic_BE lines are "AAAAAA:WWWW" with upper-case digits and LF line ends, the word
    // being byte 2n + 256 x byte 2n+1 as the chip stores it. lptprog-sim loads it too.
    void expect_srec_cat_rom_file()
    {
        ASSERT_TRUE(run_ok(tool("srec_cat"),
                           {"flash.hex", "-Intel", "-o", "srec.rom", "-Atmel_Generic_BE"}));
        std::string srec = test::read_file(dir.file("srec.rom"));
        ASSERT_FALSE(srec.empty());
        EXPECT_EQ(srec.find('\r'), std::string::npos);
        std::string ours = test::read_file(dir.file("flash.rom"));
        ours.erase(std::remove(ours.begin(), ours.end(), '\r'), ours.end());
        std::transform(srec.begin(), srec.end(), srec.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        EXPECT_EQ(srec, ours);

        const RunResult result = sim({DELAY, "-ce", "-lp", "srec.rom", "-sp", "srec_saved.rom"});
        ASSERT_EQ(result.status, 0) << result.out << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(test::read_file(dir.file("srec_saved.rom")),
                  test::read_file(dir.file("saved.rom")));
    }

    TempDir dir;
};

TEST_F(ToolchainRoundTrip, avr_gcc_program_with_eeprom_data_comes_back_from_the_chip)
{
    const std::string gcc = tool("avr-gcc");
    const std::string objcopy = tool("avr-objcopy");
    ASSERT_TRUE(
        run_ok(gcc, {"-mmcu=at90s8515", "-Os", "-o", "demo.elf", DATA_DIR + "conv_eeprom_demo.c"}));
    ASSERT_TRUE(
        run_ok(objcopy, {"-O", "ihex", "-j", ".text", "-j", ".data", "demo.elf", "flash.hex"}));
    ASSERT_TRUE(run_ok(objcopy, {"-O", "ihex", "-j", ".eeprom", "--change-section-lma", ".eeprom=0",
                                 "demo.elf", "eeprom.hex"}));
    ASSERT_TRUE(
        run_ok(objcopy, {"-O", "binary", "-j", ".text", "-j", ".data", "demo.elf", "flash.bin"}));
    ASSERT_TRUE(run_ok(objcopy, {"-O", "binary", "-j", ".eeprom", "--change-section-lma",
                                 ".eeprom=0", "demo.elf", "eeprom.bin"}));
    // "lptprog\0" and 0xBEEF: the EEPROM data is there to be carried.
    ASSERT_EQ(test::read_file(dir.file("eeprom.bin")), std::string("lptprog\0\xEF\xBE", 10));

    ASSERT_NO_FATAL_FAILURE(through_the_chip());
    expect_programmed("flash.bin", "eeprom.bin");
    expect_srec_cat_rom_file();
}

TEST_F(ToolchainRoundTrip, avra_program_comes_back_from_the_chip)
{
    const std::string objcopy = tool("avr-objcopy");
    // avra writes CR LF line ends and an extended segment address record.
    ASSERT_TRUE(run_ok(tool("avra"), {"-o", "flash.hex", "-e", "eeprom.hex", "-d", "blink.obj",
                                      DATA_DIR + "conv_blink.asm"}));
    for (const char* memory : {"flash", "eeprom"}) {
        const std::string name = memory;
        ASSERT_TRUE(run_ok(objcopy, {"-I", "ihex", "-O", "binary", "--gap-fill", "0xff",
                                     name + ".hex", name + ".bin"}));
    }

    ASSERT_NO_FATAL_FAILURE(through_the_chip());
    expect_programmed("flash.bin", "eeprom.bin");
    expect_srec_cat_rom_file();
}

}  // namespace
}  // namespace lptprog
