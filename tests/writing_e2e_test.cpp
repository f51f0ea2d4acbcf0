// Runs of the built lptprog-sim and lptprog-ee-sim that write the chip: the -ap, -ae, -lp, -le,
// -sp and -se options and the AP, AE, LP, LE, SP and SE commands, with their files, chip
// contents, output and exit status compared whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sim/chip.h"
#include "sim/chip_file.h"
#include "tests/case_name.h"
#include "tests/file_faults.h"
#include "tests/program_texts.h"
#include "tests/run_program.h"

namespace lptprog {
namespace {

using test::FOUND;
using test::MENU_ENTRY;
using test::PROMPT;
using Words = std::vector<std::pair<std::uint16_t, std::uint16_t>>;

const std::string SIM = LPTPROG_SIM_EXE;
const std::string EE_SIM = LPTPROG_EE_SIM_EXE;

const std::string QUIT = PROMPT + "Reset is active\n";
const std::string NO_FILE = ": No such file or directory\n";

// Lines of a ROM or EEP file for the addresses first to last, all holding value.
std::string file_lines(const char* line_format, unsigned first, unsigned last, unsigned value)
{
    std::string text;
    char line[16];
    for (unsigned a = first; a <= last; ++a) {
        std::snprintf(line, sizeof line, line_format, a, value);
        text += line;
    }
    return text;
}

std::string rom_lines(unsigned first, unsigned last, unsigned word)
{
    return file_lines("%06x:%04x\r\n", first, last, word);
}

std::string eep_lines(unsigned first, unsigned last, unsigned byte)
{
    return file_lines("%04x:%02x\r\n", first, last, byte);
}

Words same_words(unsigned first, unsigned last, std::uint16_t word)
{
    Words words;
    for (unsigned a = first; a <= last; ++a) words.emplace_back(a, word);
    return words;
}

Words joined(Words first, const Words& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

struct File {
    std::string name;
    std::string contents;
};

// Flash words and EEPROM bytes by address.
struct ChipWords {
    Words flash;
    Words eeprom;
};

struct Outcome {
    std::string out;
    std::string err;
    int status;
};

struct RunCase {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    // In the run's directory beforehand, beside the chip file.
    std::vector<File> files;
    // The chip beforehand: erased but for these.
    ChipWords before;
    Outcome expected;
    // Files the run creates; nothing else is left in the directory.
    std::vector<File> created;
    // What the run changes on the chip.
    ChipWords written;
};

void PrintTo(const RunCase& c, std::ostream* os)
{
    *os << c.name;
}

const std::string FLASH_PROMPTS =
    "Flash memory write address (0...4095) [0]: 16-bit word to write (0x0...0xffff) [0x0]: ";
const std::string EEPROM_PROMPTS =
    "EEPROM write address (0...511) [0]: 8-bit byte to write (0x0...0xff) [0x0]: ";
const std::string FIVE_LINES =
    "000003:3333\r\n000001:1111\r\n000004:4444\r\n000002:2222\r\n00005:5555\r\n000006:6666\r\n";

// clang-format off
const RunCase run_cases[] = {
    // -ap and -ae
    {"ae_address_512_is_refused_before_the_chip_is_touched", {"-ae", "512", "1"}, "", {}, {},
     {"Illegal value 512! (must be 0...511)\n", "", 1}, {}, {}},
    {"ae_byte_hex_100_is_refused_before_the_chip_is_touched", {"-ae", "1", "100"}, "", {}, {},
     {"Illegal value 256! (must be 0...255)\n", "", 1}, {}, {}},
    {"second_ap_on_a_word_fails_as_flash_bits_only_clear",
     {"-x1", "-ap", "10", "1234", "-ap", "10", "4321"}, "", {}, {},
     {FOUND, "Error! Write to flash memory low byte 0x00a failed! (0x20!=0x21)\n", 1}, {},
     {{{10, 0x1220}}, {}}},
    {"menu_ap_and_ae_write_the_chip", {"-x1"}, "AP\n10\nabcd\nAE\n0x1ff\n5a\nQ\n", {}, {},
     {MENU_ENTRY + PROMPT + FLASH_PROMPTS + PROMPT + EEPROM_PROMPTS + QUIT, "", 0}, {},
     {{{10, 0xABCD}}, {{0x1FF, 0x5A}}}},
    // Loads
    {"lp_loads_and_burns_with_progress_dots", {"-x1", "-lp", "p.rom"}, "",
     {{"p.rom", "000000:e001\r\n000001:BB07\r\n"}}, {},
     {FOUND + "writing Flash memory (0-1)\n.\n", "", 0}, {},
     {{{0, 0xE001}, {1, 0xBB07}}, {}}},
    {"le_with_a_missing_file_does_not_enter_programming_mode", {"-x1", "-le", "missing.eep"}, "",
     {}, {},
     {MENU_ENTRY + PROMPT, "Cannot open input file missing.eep!\nmissing.eep" + NO_FILE, 0}, {},
     {}},
    {"lp_with_a_missing_file_has_entered_programming_mode_and_the_scan_goes_on",
     {"-x1", "-lp", "missing.rom", "-dd"}, "", {}, {},
     {FOUND + "Device codes: 1e 93 01\n",
      "Cannot open input file missing.rom!\nmissing.rom" + NO_FILE, 1}, {}, {}},
    {"failure_on_line_5_burns_nothing", {"-x1", "-lp", "five.rom"}, "",
     {{"five.rom", FIVE_LINES}}, {},
     {FOUND + "Bad data at five.rom line 5\n   Bad input : 00005:5555\n"
              "   Bad len   : 10 (expected 11)\n", "", 1}, {}, {}},
    {"burn_covers_the_gap_with_what_the_image_holds",
     {"-x1", "-lp", "gap.rom", "-lp", "ends.rom"}, "",
     {{"gap.rom", rom_lines(11, 99, 0x0000) + "bad\r\n"},
      {"ends.rom", rom_lines(100, 110, 0x1111) + rom_lines(0, 10, 0x1111)}}, {},
     {FOUND + "Bad data at gap.rom line 90\n   Bad input : bad\n   Bad len   : 3 (expected 11)\n"
              "writing Flash memory (0-110)\n..\n", "", 1}, {},
     {joined(joined(same_words(0, 10, 0x1111), same_words(11, 99, 0x0000)),
             same_words(100, 110, 0x1111)), {}}},
    {"empty_file_burns_nothing", {"-x1", "-lp", "empty.rom"}, "", {{"empty.rom", ""}}, {},
     {FOUND + "writing Flash memory (-1--1)\n",
      "Error! Flash memory buffer not in range 0...4095!!\n", 1}, {}, {}},
    {"read_error_fails_the_load", {"-x1", "-lp", "."}, "", {}, {},
     {FOUND, "Cannot read input file .!\n.: Is a directory\n", 1}, {}, {}},
    {"menu_le_loads_and_burns", {"-x1"}, "LE\nd.eep\nQ\n", {{"d.eep", "0000:11\r\n0001:22\r\n"}},
     {},
     {MENU_ENTRY + PROMPT + "Enter input EEPROM file name (.EEP): writing EEPROM memory (0-1)\n.\n" +
      QUIT, "", 0}, {},
     {{}, {{0, 0x11}, {1, 0x22}}}},
    {"menu_lp_with_an_empty_name", {"-x1"}, "LP\n\nQ\n", {}, {},
     {MENU_ENTRY + PROMPT + "Enter input program ROM file name (.ROM): " + QUIT,
      "Cannot open input file !\nNo such file or directory\n", 0}, {}, {}},
    // Saves
    {"sp_on_an_erased_chip_writes_one_line", {"-x1", "-sp", "e.rom"}, "", {}, {},
     {FOUND + "Program memory file e.rom written (0-0)\n", "", 0},
     {{"e.rom", "000000:ffff\r\n"}}, {}},
    {"sp_drops_only_trailing_erased_words", {"-x1", "-sp", "p.rom"}, "", {},
     {{{0x1FF, 0x1234}, {2, 0x0000}}, {}},
     {FOUND + "Program memory file p.rom written (0-511)\n", "", 0},
     {{"p.rom", rom_lines(0, 1, 0xFFFF) + rom_lines(2, 2, 0) + rom_lines(3, 0x1FE, 0xFFFF) +
                rom_lines(0x1FF, 0x1FF, 0x1234)}}, {}},
    {"se_writes_512_lines", {"-x1", "-se", "e.eep"}, "", {}, {{}, {{0x1FF, 0x5A}}},
     {FOUND + "EEPROM file e.eep written (0-511)\n", "", 0},
     {{"e.eep", eep_lines(0, 0x1FE, 0xFF) + eep_lines(0x1FF, 0x1FF, 0x5A)}}, {}},
    {"sp_to_a_full_device_fails", {"-x1", "-sp", "/dev/full"}, "", {}, {},
     {FOUND, "Cannot write output file /dev/full!\n/dev/full: No space left on device\n", 1}, {},
     {}},
    {"menu_sp_saves_the_whole_range_asked_for", {"-x1"}, "SP\nm.rom\n\n\nQ\n", {}, {},
     {MENU_ENTRY + PROMPT + "Enter output ROM file name (.ROM): "
      "start addressProgram memory save (0...4095) [0]: "
      "ending addressProgram memory save (0...4095) [4095]: "
      "Program memory file m.rom written (0-4095)\n" + QUIT, "", 0},
     {{"m.rom", rom_lines(0, 4095, 0xFFFF)}}, {}},
    {"menu_se_with_a_failed_range_ends_with_status_0", {"-x1"}, "SE\nm.eep\nabc\n", {}, {},
     {MENU_ENTRY + PROMPT + "Enter output ROM file name (.EEP): "
      "start addressEEPROM memory save (0...511) [0]: Non-numeric input!\n", "", 0}, {}, {}},
};
// clang-format on

sim::Chip chip_with(const ChipWords& before, const ChipWords& written = {})
{
    sim::Chip chip;
    for (const Words* flash : {&before.flash, &written.flash}) {
        for (const auto& [address, word] : *flash) chip.flash[address] = word;
    }
    for (const Words* eeprom : {&before.eeprom, &written.eeprom}) {
        for (const auto& [address, byte] : *eeprom) {
            chip.eeprom[address] = static_cast<std::uint8_t>(byte);
        }
    }
    return chip;
}

sim::Chip load_chip(const std::string& path)
{
    sim::Chip chip;
    std::string error;
    EXPECT_TRUE(sim::load_chip_file(path, chip, error)) << error;
    return chip;
}

void save_chip(const std::string& path, const sim::Chip& chip)
{
    std::string error;
    ASSERT_TRUE(sim::save_chip_file(path, chip, error)) << error;
}

// A directory for the run's files, with the chip file in it.
class ChipDirectory : public ::testing::Test {
protected:
    test::RunResult run(const std::vector<std::string>& args, const std::string& input = "",
                        const std::string& program = SIM) const
    {
        return test::run_program(program, args, input, {{"LPTPROG_SIM_CHIP", dir.file("chip")}},
                                 dir.path());
    }

    test::TempDir dir;
};

// Where two chips differ first, or "" when they are the same.
std::string first_difference(const sim::Chip& chip, const sim::Chip& expected)
{
    for (std::size_t a = 0; a < chip.flash.size(); ++a) {
        if (chip.flash[a] != expected.flash[a]) return "flash word " + std::to_string(a);
    }
    for (std::size_t a = 0; a < chip.eeprom.size(); ++a) {
        if (chip.eeprom[a] != expected.eeprom[a]) return "EEPROM byte " + std::to_string(a);
    }
    return chip.lock_bits != expected.lock_bits ? "lock bits" : "";
}

class WritingRun : public ChipDirectory, public ::testing::WithParamInterface<RunCase> {};

TEST_P(WritingRun, prints_ends_and_leaves_files_and_chip_as_expected)
{
    const RunCase& c = GetParam();
    save_chip(dir.file("chip"), chip_with(c.before));
    std::set<std::string> expected_entries = {"chip"};
    for (const File& file : c.files) {
        test::write_file(dir.file(file.name), file.contents);
        expected_entries.insert(file.name);
    }

    const test::RunResult result = run(c.args, c.input);

    EXPECT_EQ(result.out, c.expected.out);
    EXPECT_EQ(result.err, c.expected.err);
    EXPECT_EQ(result.status, c.expected.status);
    for (const File& file : c.created) {
        EXPECT_EQ(test::read_file(dir.file(file.name)), file.contents) << file.name;
        expected_entries.insert(file.name);
    }
    EXPECT_EQ(test::directory_entries(dir.path()), expected_entries);
    const sim::Chip expected = chip_with(c.before, c.written);
    EXPECT_EQ(first_difference(load_chip(dir.file("chip")), expected), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, WritingRun, ::testing::ValuesIn(run_cases), test::CaseName());

using WritingFault = ChipDirectory;

TEST_F(WritingFault, save_into_a_directory_that_cannot_be_written)
{
    const auto [locked, error] = test::unwritable_directory(dir.path());
    if (error == 0) GTEST_SKIP() << "no directory here refuses new files";
    const std::string name = locked + "/p.rom";

    const test::RunResult result = run({"-x1", "-sp", name});

    EXPECT_EQ(result.out, FOUND);
    EXPECT_EQ(result.err, "Cannot open output file " + name + "!\n" + name + ": " +
                              std::strerror(error) + "\n");
    EXPECT_EQ(result.status, 1);
}

TEST_F(WritingFault, failed_save_leaves_the_existing_file_intact)
{
    const std::string old_contents = "000000:1234\r\n";
    test::write_file(dir.file("p.rom"), old_contents);

    test::RunResult result;
    {
        // The whole program memory is 53 KiB of lines; the chip file fits.
        const test::FileSizeLimit limit(16384);
        result = run({"-x1", "-ap", "4095", "0", "-sp", "p.rom"});
    }

    EXPECT_EQ(result.out, FOUND);
    EXPECT_EQ(result.err, "Cannot write output file p.rom!\np.rom: File too large\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(test::read_file(dir.file("p.rom")), old_contents);
    EXPECT_EQ(test::directory_entries(dir.path()), (std::set<std::string>{"chip", "p.rom"}));
}

TEST_F(WritingFault, save_to_standard_output_is_written_directly)
{
    // Through a pipe, as a terminal or a pipeline would take it; the pipeline's status is the
    // program's.
    const test::RunResult result = test::run_program(
        "/bin/bash",
        {"-c", "set -o pipefail; \"$0\" \"$@\" | cat", SIM, "-x1", "-sp", "/dev/stdout"}, "",
        {{"LPTPROG_SIM_CHIP", dir.file("chip")}}, dir.path());

    EXPECT_EQ(result.out, FOUND + "000000:ffff\r\nProgram memory file /dev/stdout written (0-0)\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
}

struct Program {
    const char* name;
    std::string path;
};

void PrintTo(const Program& program, std::ostream* os)
{
    *os << program.name;
}

// The chip file carries the chip from one run to the next, as the silicon would.
class RoundTrip : public ChipDirectory, public ::testing::WithParamInterface<Program> {};

TEST_P(RoundTrip, files_loaded_in_one_run_are_saved_alike_in_the_next)
{
    std::string rom;
    std::string eep;
    char line[16];
    for (unsigned a = 0; a <= 4095; ++a) {
        // Never 0xffff, so -sp keeps every word; the bytes 0xff and 0x7f come up too.
        std::snprintf(line, sizeof line, "%06x:%04x\r\n", a, (a * 40503u + 7u) % 0xFFFF);
        rom += line;
    }
    for (unsigned a = 0; a <= 511; ++a) {
        std::snprintf(line, sizeof line, "%04x:%02x\r\n", a, (a * 7u + 3u) & 0xFF);
        eep += line;
    }
    test::write_file(dir.file("in.rom"), rom);
    test::write_file(dir.file("in.eep"), eep);

    // At the delay factor the chip is made for.
    const test::RunResult load =
        run({"-ce", "-lp", "in.rom", "-le", "in.eep"}, "", GetParam().path);
    EXPECT_EQ(load.out, FOUND + "Sending the chip ERASE command\n" +
                            "writing Flash memory (0-4095)\n" + std::string(41, '.') + "\n" +
                            "writing EEPROM memory (0-511)\n......\n");
    EXPECT_EQ(load.err, "");
    EXPECT_EQ(load.status, 0);

    const test::RunResult save = run({"-sp", "out.rom", "-se", "out.eep"}, "", GetParam().path);
    EXPECT_EQ(save.out, FOUND + "Program memory file out.rom written (0-4095)\n" +
                            "EEPROM file out.eep written (0-511)\n");
    EXPECT_EQ(save.err, "");
    EXPECT_EQ(save.status, 0);
    EXPECT_EQ(test::read_file(dir.file("out.rom")), rom);
    EXPECT_EQ(test::read_file(dir.file("out.eep")), eep);
}

const Program programs[] = {{"lptprog_sim", SIM}, {"lptprog_ee_sim", EE_SIM}};

INSTANTIATE_TEST_SUITE_P(Programs, RoundTrip, ::testing::ValuesIn(programs), test::CaseName());

TEST_F(ChipDirectory, demo_programs_the_example_and_saves_it_back)
{
    const std::string examples = std::string(LPTPROG_SOURCE_DIR) + "/examples";
    const test::RunResult result =
        test::run_program("/bin/bash", {examples + "/demo.sh", SIM, examples, dir.file("demo")});

    EXPECT_EQ(result.out,
              "\n== Erase the chip\n$ lptprog-sim -ce\n" + FOUND +
                  "Sending the chip ERASE command\n"
                  "\n== Device codes: 1e 93 01 is the AT90S8515 (4096 words of flash, 512 bytes of "
                  "EEPROM)\n$ lptprog-sim -dd\n" +
                  FOUND +
                  "Device codes: 1e 93 01\n"
                  "\n== Program SOS.ROM into program memory and SOS.EEP into the EEPROM\n"
                  "$ lptprog-sim -lp SOS.ROM -le SOS.EEP\n" +
                  FOUND +
                  "writing Flash memory (0-21)\n.\n"
                  "writing EEPROM memory (0-18)\n.\n"
                  "\n== List the start of both memories\n$ lptprog-sim -dp 0 23 -de 0 31\n" +
                  FOUND +
                  "\n"
                  "0000 : e001 bb07 e011 27ee 27ff bbff bbee 9ae0\n"
                  "0008 : b32d 2322 f3c1 9631 b308 2701 bb08 e180\n"
                  "0010 : e297 9701 f7f1 952a f7d1 cfef ffff ffff\n"
                  "\n"
                  "000 : 14 14 14 14 14 3c 3c 14 3c 14 3c 3c 14 14 14 14\n"
                  "010 : 14 8c 00 ff ff ff ff ff ff ff ff ff ff ff ff ff\n"
                  "\n== Save both memories back\n$ lptprog-sim -sp saved.rom -se saved.eep\n" +
                  FOUND +
                  "Program memory file saved.rom written (0-21)\n"
                  "EEPROM file saved.eep written (0-511)\n"
                  "\n== Compare what was saved with what was programmed\n"
                  "saved.rom and SOS.ROM are the same (-sp saves up to the last programmed word)\n"
                  "saved.eep begins with SOS.EEP\n"
                  "and the rest of saved.eep is erased EEPROM (ff)\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
}

}  // namespace
}  // namespace lptprog
