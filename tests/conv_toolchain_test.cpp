// lptprog-conv against the AVR toolchains as the independent side: programs built by avr-gcc
// and avra go through lptprog-conv onto the chip on the bench, come back through -sp and -se,
// and must equal what avr-objcopy makes of the same sections byte for byte; -lp and -le burn the
// toolchains' ELF and Intel HEX files as they are into the same chip; srec_cat's ROM file
// must hold the words lptprog-conv writes. Intel HEX files from public projects convert to the
// image srec_cat reads from them, or are refused for a reason srec_cat confirms. A missing tool
// fails the test (the set-up installs them); the corpus lies beside the source tree, and its cases
// are skipped where it is absent (a user's clone) unless LPTPROG_REQUIRE_CORPUS=1 (CI).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/built_programs.h"
#include "tests/outside_files.h"
#include "tests/program_texts.h"
#include "tests/run_program.h"
#include "tests/scratch_folder.h"

namespace lptprog {
namespace {

using test::RunResult;
using test::ScratchFolder;

const std::string& CHECKED = test::CONV_DEFAULT_PART;

const std::string DATA_DIR = std::string(LPTPROG_SOURCE_DIR) + "/tests/data/";

constexpr std::size_t FLASH_BYTES = 8192;
constexpr std::size_t EEPROM_BYTES = 512;

// The write cycle lasts 4000 port accesses; after a byte that cannot be polled (0xFF, 0x7F) the
// programmer waits 1 + 4 delay units before it reads it back, so 1000 accesses per unit cover it.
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

        converted_burn = sim({DELAY, "-ce", "-lp", "flash.rom", "-le", "eeprom.eep"});
        ASSERT_EQ(converted_burn.status, 0) << converted_burn.out << converted_burn.err;
        EXPECT_EQ(converted_burn.err, "");
        converted_chip = test::read_file(dir.file("chip"));
        const RunResult result = sim({DELAY, "-sp", "saved.rom", "-se", "saved.eep"});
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

    // -lp and -le burn the toolchain's files as they are into an erased chip of their own, as
    // they burnt the ROM and EEP conversion: the same output, and the same chip word for word.
    void expect_burnt_as_converted(const std::string& flash_file, const std::string& eeprom_file)
    {
        const std::string chip = "direct_" + flash_file + ".chip";
        const RunResult result = test::run_program(
            LPTPROG_SIM_EXE, {DELAY, "-ce", "-lp", flash_file, "-le", eeprom_file}, "",
            {{"LPTPROG_SIM_CHIP", dir.file(chip)}}, dir.path());
        EXPECT_EQ(result.out, converted_burn.out) << flash_file << ", " << eeprom_file;
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
        EXPECT_TRUE(test::read_file(dir.file(chip)) == converted_chip)
            << flash_file << " and " << eeprom_file << " burn another chip than their conversion";
    }

    // Compiles source for the AT90S8515 into elf, as avr-gcc and avr-objcopy leave a program:
    // its flash as flash.bin, and its .eeprom moved to 0 as the Intel HEX file eeprom_hex.
    void compile(const std::string& source, const std::string& elf, const std::string& eeprom_hex)
    {
        const std::string objcopy = tool("avr-objcopy");
        ASSERT_TRUE(
            run_ok(tool("avr-gcc"), {"-mmcu=at90s8515", "-Os", "-o", elf, DATA_DIR + source}));
        ASSERT_TRUE(
            run_ok(objcopy, {"-O", "binary", "-j", ".text", "-j", ".data", elf, "flash.bin"}));
        ASSERT_TRUE(run_ok(objcopy, {"-O", "ihex", "-j", ".eeprom", "--change-section-lma",
                                     ".eeprom=0", elf, eeprom_hex}));
    }

    ScratchFolder dir;
    // The run that burnt flash.rom and eeprom.eep into an erased chip, and the chip it left.
    RunResult converted_burn;
    std::string converted_chip;
};

TEST_F(ToolchainRoundTrip, avr_gcc_program_with_eeprom_data_comes_back_from_the_chip)
{
    const std::string objcopy = tool("avr-objcopy");
    ASSERT_NO_FATAL_FAILURE(compile("conv_eeprom_demo.c", "demo.elf", "eeprom.hex"));
    ASSERT_TRUE(
        run_ok(objcopy, {"-O", "ihex", "-j", ".text", "-j", ".data", "demo.elf", "flash.hex"}));
    ASSERT_TRUE(run_ok(objcopy, {"-O", "binary", "-j", ".eeprom", "--change-section-lma",
                                 ".eeprom=0", "demo.elf", "eeprom.bin"}));
    // "lptprog\0" and 0xBEEF: the EEPROM data is there to be carried.
    ASSERT_EQ(test::read_file(dir.file("eeprom.bin")), std::string("lptprog\0\xEF\xBE", 10));

    ASSERT_NO_FATAL_FAILURE(through_the_chip());
    expect_programmed("flash.bin", "eeprom.bin");
    expect_srec_cat_rom_file();

    // The compiler's own file, and .eeprom as avr-objcopy writes it without being told to move
    // it from avr-gcc's link address.
    expect_burnt_as_converted("demo.elf", "demo.elf");
    ASSERT_TRUE(run_ok(objcopy, {"-O", "ihex", "-j", ".eeprom", "demo.elf", "linked.eeprom.hex"}));
    expect_burnt_as_converted("flash.hex", "eeprom.hex");
    expect_burnt_as_converted("flash.hex", "linked.eeprom.hex");
    // The whole program in one Intel HEX file, as avr-objcopy writes it without -j: .eeprom at
    // 0x810000, and avr-gcc's device note has no data of its own.
    ASSERT_TRUE(run_ok(objcopy, {"-O", "ihex", "demo.elf", "whole.hex"}));
    expect_burnt_as_converted("whole.hex", "whole.hex");
}

// The README's route for a program without EEPROM data: the ELF file, and the .eep that
// avr-objcopy writes of its empty .eeprom, leave the EEPROM as it is and the run succeeds.
TEST_F(ToolchainRoundTrip, avr_gcc_program_without_eeprom_data_burns_its_flash_alone)
{
    ASSERT_NO_FATAL_FAILURE(compile("no_eeprom_demo.c", "app.elf", "app.eep"));
    ASSERT_EQ(test::read_file(dir.file("app.eep")), ":00000001FF\r\n");
    const std::string flash = test::read_file(dir.file("flash.bin"));
    // One progress dot: the program is far smaller than a dot's share of the flash.
    ASSERT_LT(flash.size(), 256u);
    const std::string written =
        "writing Flash memory (0-" + std::to_string(flash.size() / 2 - 1) + ")\n.\n";

    RunResult result = sim({DELAY, "-ce", "-lp", "app.elf", "-le", "app.elf"});
    EXPECT_EQ(result.out, test::FOUND + "Sending the chip ERASE command\n" + written +
                              "app.elf: no EEPROM data, the EEPROM is left as it is\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);

    result = sim({DELAY, "-le", "app.eep", "-sp", "saved.rom"});
    EXPECT_EQ(result.out, test::FOUND + "app.eep: no EEPROM data, the EEPROM is left as it is\n" +
                              "Program memory file saved.rom written (0-" +
                              std::to_string(flash.size() / 2 - 1) + ")\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(conv({"--compare", "app.elf", "saved.rom"}));
}

// avr-gcc notes the device that a program is built for (-mmcu): one built for another part than
// the chip is burnt after a line that names both, one for the chip without it.
TEST_F(ToolchainRoundTrip, avr_gcc_program_built_for_another_part_is_named)
{
    const std::string gcc = tool("avr-gcc");
    for (const char* mcu : {"at90s8515", "atmega88"}) {
        SCOPED_TRACE(mcu);
        ASSERT_TRUE(run_ok(gcc, {std::string("-mmcu=") + mcu, "-Os", "-o", "app.elf",
                                 DATA_DIR + "no_eeprom_demo.c"}));
        const RunResult result = sim({DELAY, "-ce", "-lp", "app.elf"});
        EXPECT_EQ(result.err, std::string(mcu) == "atmega88"
                                  ? "app.elf: built for the ATmega88, the chip is an AT90S8515\n"
                                  : "");
        EXPECT_EQ(result.status, 0);
        EXPECT_NE(result.out.find("writing Flash memory (0-"), std::string::npos) << result.out;
    }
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
    expect_burnt_as_converted("flash.hex", "eeprom.hex");
}

enum class Outcome {
    // The image srec_cat reads from the file.
    CONVERTED,
    // Only the end-of-file record: an empty file, said in words; srec_cat finds no data.
    NO_DATA,
    // Data where the chip has no memory.
    BEYOND_THE_CHIP,
    // Two records give one byte different values.
    CONTRADICTORY,
    // Not Intel HEX (bincopy's coloured listing): refused as the ROM file it would then be.
    NOT_INTEL_HEX,
};

struct CorpusCase {
    const char* file;
    Outcome outcome;
    // The EEPROM file of a project, converted with -e.
    bool eeprom = false;
};

void PrintTo(const CorpusCase& c, std::ostream* os)
{
    *os << c.file;
}

const std::string CORPUS_DIR = LPTPROG_CORPUS_DIR;

const CorpusCase corpus_cases[] = {
    {"arduino_Arduino-usbserial-atmega16u2-Uno-Rev3.hex", Outcome::CONVERTED},
    {"arduino_Arduino-usbserial-mega.hex", Outcome::CONVERTED},
    {"arduino_Arduino-usbserial-uno.hex", Outcome::CONVERTED},
    {"arduino_Genuino-usbserial-atmega16u2-Uno-R3.hex", Outcome::CONVERTED},
    {"bincopy_convert.hex", Outcome::CONVERTED},
    {"bincopy_empty_main.hex", Outcome::BEYOND_THE_CHIP},
    {"bincopy_empty_main.pretty.hex", Outcome::NOT_INTEL_HEX},
    {"bincopy_fill.hex", Outcome::CONVERTED},
    {"bincopy_in.hex", Outcome::CONVERTED},
    {"bincopy_in.pretty.hex", Outcome::NOT_INTEL_HEX},
    {"bincopy_in_16bits_word_padding.hex", Outcome::BEYOND_THE_CHIP},
    {"bincopy_in_blank_lines.hex", Outcome::CONVERTED},
    {"bincopy_issue_4_in.hex", Outcome::BEYOND_THE_CHIP},
    {"bincopy_issue_4_out.hex", Outcome::BEYOND_THE_CHIP},
    {"bincopy_out.hex", Outcome::CONVERTED},
    {"birkler_weller_main.eep", Outcome::NO_DATA, true},
    {"birkler_weller_main.hex", Outcome::CONVERTED},
    {"pyintelhex_digits.hex", Outcome::CONVERTED},
    {"pyintelhex_foo.hex", Outcome::CONTRADICTORY},
    {"pyintelhex_foo2.hex", Outcome::CONTRADICTORY},
    {"pyintelhex_nonlinear_hexfile.hex", Outcome::CONVERTED},
    {"pyintelhex_test.py_byte_count_1.hex", Outcome::CONVERTED},
    {"pyintelhex_test.py_hex16.hex", Outcome::CONVERTED},
    {"pyintelhex_test.py_hex64k.hex", Outcome::BEYOND_THE_CHIP},
    {"pyintelhex_test.py_hex8.hex", Outcome::CONVERTED},
    {"pyintelhex_test.py_hex_bug_lp_341051.hex", Outcome::CONVERTED},
    {"pyintelhex_test.py_hex_empty_file.hex", Outcome::NO_DATA},
    {"pyintelhex_test.py_hex_rectype3.hex", Outcome::CONVERTED},
    {"pyintelhex_test.py_hex_rectype5.hex", Outcome::CONVERTED},
    {"pyintelhex_test.py_hex_simple.hex", Outcome::CONVERTED},
    {"pyintelhex_test_16bit.out.hex", Outcome::BEYOND_THE_CHIP},
};

// The bytes of a ROM file's words (low byte first, as the chip stores them) or of an EEP file's
// bytes, on an erased memory of `size` bytes.
std::string programmed_bytes(const std::string& file, bool eeprom, std::size_t size)
{
    std::string bytes(size, '\xFF');
    const std::size_t cell_bytes = eeprom ? 1 : 2;
    for (std::size_t at = 0; at < file.size();) {
        std::size_t end = file.find('\n', at);
        if (end == std::string::npos) end = file.size();
        unsigned address = 0;
        unsigned value = 0;
        if (std::sscanf(file.substr(at, end - at).c_str(), "%x:%x", &address, &value) != 2 ||
            (address + 1) * cell_bytes > size) {
            ADD_FAILURE() << "not a line of the memory: " << file.substr(at, end - at);
            return bytes;
        }
        for (std::size_t i = 0; i < cell_bytes; ++i) {
            bytes[address * cell_bytes + i] = static_cast<char>(value >> (8 * i));
        }
        at = end + 1;
    }
    return bytes;
}

class CorpusFile : public ToolchainRoundTrip, public ::testing::WithParamInterface<CorpusCase> {
protected:
    RunResult srec_cat(const std::vector<std::string>& args)
    {
        const std::string program = tool("srec_cat");
        return program.empty() ? RunResult{} : test::run_program(program, args, "", {}, dir.path());
    }
};

TEST_P(CorpusFile, converts_to_the_image_srec_cat_reads_or_is_refused_with_the_reason)
{
    if (const std::string why = test::missing_outside_dir(CORPUS_DIR); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const CorpusCase& c = GetParam();
    const std::string input = CORPUS_DIR + "/" + c.file;
    ASSERT_TRUE(std::filesystem::is_regular_file(input)) << input << " is missing from the corpus";
    const std::size_t size = c.eeprom ? EEPROM_BYTES : FLASH_BYTES;
    const std::string output = c.eeprom ? "out.eep" : "out.rom";
    std::vector<std::string> args = {input, output};
    if (c.eeprom) args.insert(args.begin(), "-e");
    const RunResult result = test::run_program(LPTPROG_CONV_EXE, args, "", {}, dir.path());
    const std::string lead = "lptprog-conv: ";

    switch (c.outcome) {
        case Outcome::CONVERTED: {
            EXPECT_EQ(result.err, "");
            ASSERT_EQ(result.status, 0);
            ASSERT_TRUE(
                run_ok(tool("srec_cat"), {input, "-Intel", "-fill", "0xFF", "0",
                                          std::to_string(size), "-o", "srec.bin", "-Binary"}));
            EXPECT_EQ(programmed_bytes(test::read_file(dir.file(output)), c.eeprom, size),
                      test::read_file(dir.file("srec.bin")));
            return;
        }
        case Outcome::NO_DATA:
            EXPECT_EQ(result.out, CHECKED + (c.eeprom ? "EEPROM" : "Program memory") + " file " +
                                      output + " written (no data: empty file)\n");
            EXPECT_EQ(result.err, "");
            EXPECT_EQ(result.status, 0);
            EXPECT_EQ(test::read_file(dir.file(output)), "");
            EXPECT_NE(srec_cat({input, "-Intel", "-o", "srec.hex", "-Intel"}).err.find("no data"),
                      std::string::npos);
            return;
        case Outcome::BEYOND_THE_CHIP: {
            EXPECT_EQ(result.err.rfind(lead + input + " line ", 0), 0u) << result.err;
            EXPECT_NE(result.err.find(": data beyond the device: address 0x"), std::string::npos)
                << result.err;
            // srec_cat finds data outside the chip's addresses too.
            ASSERT_TRUE(run_ok(tool("srec_cat"),
                               {"-contradictory-bytes=warning", input, "-Intel", "-exclude", "0",
                                std::to_string(size), "-o", "beyond.hex", "-Intel"}));
            EXPECT_TRUE(std::regex_search(test::read_file(dir.file("beyond.hex")),
                                          std::regex(":[0-9A-F]{6}00")));
            break;
        }
        case Outcome::CONTRADICTORY:
            EXPECT_NE(result.err.find(": two records give address 0x"), std::string::npos)
                << result.err;
            EXPECT_NE(srec_cat({input, "-Intel", "-o", "srec.hex", "-Intel"}).err.find("multiple"),
                      std::string::npos);
            break;
        case Outcome::NOT_INTEL_HEX:
            EXPECT_EQ(result.err.rfind(lead + "Bad data at " + input + " line 1\n", 0), 0u)
                << result.err;
            EXPECT_NE(srec_cat({input, "-Intel", "-o", "srec.hex", "-Intel"}).err.find("garbage"),
                      std::string::npos);
            break;
    }
    EXPECT_EQ(result.out, CHECKED);
    EXPECT_EQ(result.status, 1);
    EXPECT_FALSE(std::filesystem::exists(dir.file(output)));
}

// -lp (-le for an EEPROM file) burns each file of the corpus as it is into an erased chip as it
// burns the ROM or EEP file that lptprog-conv makes of it: the same output and status, the same
// chip word for word. A file that the converter refuses is refused with the converter's report,
// and nothing is written; nor is anything for a file without data.
TEST_P(CorpusFile, burns_as_its_conversion_or_is_refused_with_the_converters_report)
{
    if (const std::string why = test::missing_outside_dir(CORPUS_DIR); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const CorpusCase& c = GetParam();
    const std::string input = CORPUS_DIR + "/" + c.file;
    ASSERT_TRUE(std::filesystem::is_regular_file(input)) << input << " is missing from the corpus";
    const std::string output = c.eeprom ? "out.eep" : "out.rom";
    std::vector<std::string> args = {input, output};
    if (c.eeprom) args.insert(args.begin(), "-e");
    const RunResult converted = test::run_program(LPTPROG_CONV_EXE, args, "", {}, dir.path());
    const auto burn = [this, &c](const std::vector<std::string>& options, const std::string& chip) {
        std::vector<std::string> burn_args = {DELAY};
        burn_args.insert(burn_args.end(), options.begin(), options.end());
        return test::run_program(LPTPROG_SIM_EXE, burn_args, "",
                                 {{"LPTPROG_SIM_CHIP", dir.file(chip)}}, dir.path());
    };
    const std::string load = c.eeprom ? "-le" : "-lp";
    const RunResult direct = burn({load, input}, "direct.chip");
    const std::string direct_chip = test::read_file(dir.file("direct.chip"));

    // The empty file that lptprog-conv makes of a file without data would burn nothing in a
    // run that fails; the file itself leaves the EEPROM alone, and is refused for program memory.
    if (c.outcome == Outcome::NO_DATA) {
        if (c.eeprom) {
            EXPECT_EQ(direct.out,
                      test::FOUND + input + ": no EEPROM data, the EEPROM is left as it is\n");
            EXPECT_EQ(direct.err, "");
            EXPECT_EQ(direct.status, 0);
        } else {
            EXPECT_EQ(direct.out, test::FOUND);
            EXPECT_EQ(direct.err,
                      input + ": no program memory data: no data record below 0x800000\n");
            EXPECT_EQ(direct.status, 1);
        }
        ASSERT_EQ(burn({"-dd"}, "untouched.chip").status, 0);
        EXPECT_TRUE(direct_chip == test::read_file(dir.file("untouched.chip")))
            << "a file without data has been written";
        return;
    }
    if (converted.status == 0) {
        const RunResult from_conversion = burn({load, output}, "converted.chip");
        EXPECT_EQ(direct.out, from_conversion.out);
        EXPECT_EQ(direct.err, from_conversion.err);
        EXPECT_EQ(direct.status, from_conversion.status);
        EXPECT_TRUE(direct_chip == test::read_file(dir.file("converted.chip")))
            << "the file burns another chip than its conversion";
        return;
    }
    const std::string lead = "lptprog-conv: ";
    ASSERT_EQ(converted.err.rfind(lead, 0), 0u) << converted.err;
    const std::string report = converted.err.substr(lead.size());
    // A file that is no Intel HEX is refused by the ROM and EEP reader, whose report of a bad
    // line the programmer prints on standard output; -le refuses before it looks for the cable.
    const std::string found = c.eeprom ? "" : test::FOUND;
    if (c.outcome == Outcome::NOT_INTEL_HEX) {
        EXPECT_EQ(direct.out, found + report);
        EXPECT_EQ(direct.err, "");
    } else {
        EXPECT_EQ(direct.out, found);
        EXPECT_EQ(direct.err, report);
    }
    EXPECT_EQ(direct.status, 1);
    ASSERT_EQ(burn({"-dd"}, "untouched.chip").status, 0);
    EXPECT_TRUE(direct_chip == test::read_file(dir.file("untouched.chip")))
        << "a refused file has been written";
}

// Test names allow only letters, digits and underscores.
std::string case_name(const ::testing::TestParamInfo<CorpusCase>& info)
{
    std::string name = info.param.file;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusFile, ::testing::ValuesIn(corpus_cases), case_name);

TEST(Corpus, every_file_of_the_corpus_is_listed)
{
    if (const std::string why = test::missing_outside_dir(CORPUS_DIR); !why.empty()) {
        GTEST_SKIP() << why;
    }
    std::set<std::string> listed;
    for (const CorpusCase& c : corpus_cases) listed.insert(c.file);
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(CORPUS_DIR)) {
        const std::string extension = entry.path().extension().string();
        if (extension == ".hex" || extension == ".eep") found.insert(entry.path().filename());
    }
    EXPECT_EQ(found, listed);
}

}  // namespace
}  // namespace lptprog
