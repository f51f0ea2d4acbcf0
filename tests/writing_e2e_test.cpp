// Runs of the built lptprog-sim and lptprog-ee-sim that write the chip: the -ap, -ae, -lp, -le,
// -sp and -se options and the AP, AE, LP, LE, SP and SE commands, with their files, chip
// contents, output and exit status compared whole.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/built_programs.h"
#include "tests/case_name.h"
#include "tests/e2e_case.h"
#include "tests/file_faults.h"
#include "tests/program_texts.h"
#include "tests/run_program.h"
#include "tests/scratch_folder.h"

namespace lptprog {
namespace {

using test::Cells;
using test::E2eCase;
using test::FOUND;
using test::MENU_ENTRY;
using test::PROMPT;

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

Cells same_words(std::uint16_t first, std::uint16_t last, std::uint16_t word)
{
    Cells words;
    for (unsigned a = first; a <= last; ++a) words.emplace_back(a, word);
    return words;
}

Cells joined(Cells first, const Cells& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

const std::string FLASH_PROMPTS =
    "Flash memory write address (0...4095) [0]: 16-bit word to write (0x0...0xffff) [0x0]: ";
const std::string EEPROM_PROMPTS =
    "EEPROM write address (0...511) [0]: 8-bit byte to write (0x0...0xff) [0x0]: ";
const std::string FIVE_LINES =
    "000003:3333\r\n000001:1111\r\n000004:4444\r\n000002:2222\r\n00005:5555\r\n000006:6666\r\n";

// The arguments for bash to run the script, which runs lptprog-sim as "$0" "$@" with args.
std::vector<std::string> in_shell(const std::string& script, std::vector<std::string> args)
{
    args.insert(args.begin(), {"-c", script, SIM});
    return args;
}

const std::string LONG_NAME(250, 'e');

using WritingRun = test::E2eTest;

TEST_P(WritingRun, prints_ends_and_leaves_files_and_chip_as_expected)
{
    test::run_case(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WritingRun,
    ::testing::Values(
        // -ap and -ae: the address is checked against the memory of the part that the chip says it
        // is, so the chip is asked first; a refused address or value writes nothing.
        E2eCase("ae_address_512_is_refused")
            .args({"-ae", "512", "1"})
            .out(FOUND + "Illegal value 512! (must be 0...511)\n")
            .status(1),
        E2eCase("ae_byte_hex_100_is_refused")
            .args({"-ae", "1", "100"})
            .out(FOUND + "Illegal value 256! (must be 0...255)\n")
            .status(1),
        E2eCase("second_ap_on_a_word_fails_as_flash_bits_only_clear")
            .args({"-x1", "-ap", "10", "1234", "-ap", "10", "4321"})
            .out(FOUND)
            .err("Error! Write to flash memory low byte 0x00a failed! (0x20!=0x21)\n")
            .status(1)
            .changes_chip({{{10, 0x1220}}, {}}),
        // A number is refused as it was written, not as its low 16 bits would pass.
        E2eCase("ap_word_beyond_16_bits_is_refused")
            .args({"-ap", "2", "12345"})
            .out(FOUND + "Illegal value 74565! (must be 0...65535)\n")
            .status(1),
        E2eCase("ap_address_65536_is_refused")
            .args({"-ap", "65536", "1"})
            .out(FOUND + "Illegal value 65536! (must be 0...4095)\n")
            .status(1),
        E2eCase("ae_byte_beyond_16_bits_is_refused")
            .args({"-ae", "1", "100ff"})
            .out(FOUND + "Illegal value 65791! (must be 0...255)\n")
            .status(1),
        E2eCase("menu_ap_asks_again_for_a_word_beyond_16_bits")
            .args({"-x1"})
            .input("AP\n2\n12345\n1234\nQ\n")
            .out(MENU_ENTRY + PROMPT + FLASH_PROMPTS +
                 "Illegal value 74565! (must be 0...65535)\n"
                 "16-bit word to write (0x0...0xffff) [0x0]: " +
                 QUIT)
            .changes_chip({{{2, 0x1234}}, {}}),
        E2eCase("menu_ae_asks_again_for_an_address_beyond_16_bits")
            .args({"-x1"})
            .input("AE\n65537\n1\n5a\nQ\n")
            .out(MENU_ENTRY + PROMPT + "EEPROM write address (0...511) [0]: " +
                 "Illegal value 65537! (must be 0...511)\n" + EEPROM_PROMPTS + QUIT)
            .changes_chip({{}, {{1, 0x5A}}}),
        // 0xff and 0x7f cannot be polled: they are read back once the write cycle is over.
        E2eCase("burn_of_a_word_the_chip_does_not_take_fails")
            .bench("LPTPROG_SIM_FAULT", "stuck-flash=0")
            .given_file("p.rom", "000000:7f7f\r\n")
            .args({"-x1000", "-lp", "p.rom"})
            .out(FOUND + "writing Flash memory (0-0)\n")
            .err("Error! Write to flash memory low byte 0x000 failed! (0xff!=0x7f)\n")
            .status(1),
        E2eCase("ap_of_ffff_over_a_written_word_fails_as_flash_bits_only_clear")
            .given_chip({{{0, 0xC00C}}, {}})
            .args({"-x1000", "-ap", "0", "ffff"})
            .out(FOUND)
            .err("Error! Write to flash memory low byte 0x000 failed! (0xc!=0xff)\n")
            .status(1),
        E2eCase("ae_of_ff_to_a_byte_the_chip_does_not_take_fails")
            .run_by(EE_SIM)
            .bench("LPTPROG_SIM_FAULT", "stuck-eeprom=5")
            .given_chip({{}, {{5, 0x12}}})
            .args({"-x1000", "-ae", "5", "ff"})
            .out(FOUND)
            .err("Error! Write to EEPROM memory byte 0x005 failed! (0x12!=0xff)\n")
            .status(1),
        E2eCase("menu_ap_of_ffff_over_a_written_word_fails")
            .given_chip({{{0, 0xC00C}}, {}})
            .args({"-x1000"})
            .input("AP\n0\nffff\nQ\n")
            .out(MENU_ENTRY + PROMPT + FLASH_PROMPTS + QUIT)
            .err("Error! Write to flash memory low byte 0x000 failed! (0xc!=0xff)\n"),
        E2eCase("menu_ap_and_ae_write_the_chip")
            .args({"-x1"})
            .input("AP\n10\nabcd\nAE\n0x1ff\n5a\nQ\n")
            .out(MENU_ENTRY + PROMPT + FLASH_PROMPTS + PROMPT + EEPROM_PROMPTS + QUIT)
            .changes_chip({{{10, 0xABCD}}, {{0x1FF, 0x5A}}}),
        // An answer of 78 characters takes its line end along, with LF or CR LF: the next prompt
        // must not take that for an empty answer and write its default.
        E2eCase("menu_ap_address_of_78_characters")
            .args({"-x1"})
            .input("AP\n" + std::string(77, '0') + "5\n1234\nQ\n")
            .out(MENU_ENTRY + PROMPT + FLASH_PROMPTS + QUIT)
            .changes_chip({{{5, 0x1234}}, {}}),
        E2eCase("menu_ae_address_of_77_characters_and_cr_lf")
            .args({"-x1"})
            .input("AE\n" + std::string(76, '0') + "5\r\n5a\r\nQ\n")
            .out(MENU_ENTRY + PROMPT + EEPROM_PROMPTS + QUIT)
            .changes_chip({{}, {{5, 0x5A}}}),
        // Loads
        E2eCase("lp_loads_and_burns_with_progress_dots")
            .given_file("p.rom", "000000:e001\r\n000001:BB07\r\n")
            .args({"-x1", "-lp", "p.rom"})
            .out(FOUND + "writing Flash memory (0-1)\n.\n")
            .changes_chip({{{0, 0xE001}, {1, 0xBB07}}, {}}),
        // The menu follows, and the run ends with status 1 at the end of input as after Q.
        E2eCase("le_with_a_missing_file_does_not_enter_programming_mode")
            .args({"-x1", "-le", "missing.eep"})
            .out(MENU_ENTRY + PROMPT)
            .err("Cannot open input file missing.eep!\nmissing.eep" + NO_FILE)
            .status(1),
        E2eCase("failed_le_before_the_menu_ends_with_status_1_after_q")
            .args({"-x1", "-le", "missing.eep"})
            .input("Q\n")
            .out(MENU_ENTRY + QUIT)
            .err("Cannot open input file missing.eep!\nmissing.eep" + NO_FILE)
            .status(1),
        E2eCase("lp_with_a_missing_file_has_entered_programming_mode_and_the_scan_goes_on")
            .args({"-x1", "-lp", "missing.rom", "-dd"})
            .out(FOUND + "Device codes: 1e 93 01\n")
            .err("Cannot open input file missing.rom!\nmissing.rom" + NO_FILE)
            .status(1),
        E2eCase("failure_on_line_5_burns_nothing")
            .given_file("five.rom", FIVE_LINES)
            .args({"-x1", "-lp", "five.rom"})
            .out(FOUND + "Bad data at five.rom line 5\n   Bad input : 00005:5555\n"
                         "   Bad len   : 10 (expected 11)\n")
            .status(1),
        E2eCase("burn_covers_the_gap_with_what_the_image_holds")
            .given_file("gap.rom", rom_lines(11, 99, 0x0000) + "bad\r\n")
            .given_file("ends.rom", rom_lines(100, 110, 0x1111) + rom_lines(0, 10, 0x1111))
            .args({"-x1", "-lp", "gap.rom", "-lp", "ends.rom"})
            .out(FOUND + "Bad data at gap.rom line 90\n   Bad input : bad\n"
                         "   Bad len   : 3 (expected 11)\n"
                         "writing Flash memory (0-110)\n..\n")
            .status(1)
            .changes_chip({joined(joined(same_words(0, 10, 0x1111), same_words(11, 99, 0x0000)),
                                  same_words(100, 110, 0x1111)),
                           {}}),
        E2eCase("address_beyond_16_bits_burns_nothing")
            .given_file("alias.rom", "000005:1111\r\n010000:1234\r\n")
            .args({"-x1", "-lp", "alias.rom"})
            .out(FOUND + "Bad address at alias.rom line 2\n   Bad input : 010000:1234\n"
                         "   Bad addr  : 0x10000 (expected 0...4095)\n")
            .status(1),
        // The scan would stop at the first character that is not a digit and keep what it has.
        E2eCase("rom_value_with_letters_burns_nothing")
            .given_file("zz.rom", "000000:c0zz\r\n")
            .args({"-x1", "-lp", "zz.rom"})
            .out(FOUND + "Bad data at zz.rom line 1\n   Bad input : 000000:c0zz\n")
            .status(1),
        E2eCase("rom_value_with_a_sign_burns_nothing")
            .given_file("sign.rom", "000001:1111\r\n000000:00+1\r\n")
            .args({"-x1", "-lp", "sign.rom"})
            .out(FOUND + "Bad data at sign.rom line 2\n   Bad input : 000000:00+1\n")
            .status(1),
        E2eCase("rom_address_with_a_blank_burns_nothing")
            .given_file("blank.rom", " 00000:1234\r\n")
            .args({"-x1", "-lp", "blank.rom"})
            .out(FOUND + "Bad data at blank.rom line 1\n   Bad input :  00000:1234\n")
            .status(1),
        E2eCase("eep_value_with_a_letter_burns_nothing")
            .given_file("z.eep", "0000:4z\r\n")
            .args({"-x1", "-le", "z.eep", "-dd"})
            .out(FOUND + "Bad data at z.eep line 1\n   Bad input : 0000:4z\n" +
                 "Device codes: 1e 93 01\n")
            .status(1),
        E2eCase("eep_address_with_a_prefix_burns_nothing")
            .given_file("x.eep", "0x01:12\r\n")
            .args({"-x1", "-le", "x.eep", "-dd"})
            .out(FOUND + "Bad data at x.eep line 1\n   Bad input : 0x01:12\n" +
                 "Device codes: 1e 93 01\n")
            .status(1),
        E2eCase("eeprom_value_beyond_a_byte_burns_nothing")
            .given_file("big.eep", "0000:11\r\n001:123\r\n")
            .args({"-x1", "-le", "big.eep", "-dd"})
            .out(FOUND + "Bad value at big.eep line 2\n   Bad input : 001:123\n"
                         "   Bad value : 0x123 (expected 0x0...0xff)\n"
                         "Device codes: 1e 93 01\n")
            .status(1),
        E2eCase("empty_file_burns_nothing")
            .given_file("empty.rom", "")
            .args({"-x1", "-lp", "empty.rom"})
            .out(FOUND + "writing Flash memory (-1--1)\n")
            .err("Error! Flash memory buffer not in range 0...4095!!\n")
            .status(1),
        E2eCase("read_error_fails_the_load")
            .args({"-x1", "-lp", "."})
            .out(FOUND)
            .err("Cannot read input file .!\n.: Is a directory\n")
            .status(1),
        E2eCase("menu_le_loads_and_burns")
            .given_file("d.eep", "0000:11\r\n0001:22\r\n")
            .args({"-x1"})
            .input("LE\nd.eep\nQ\n")
            .out(MENU_ENTRY + PROMPT +
                 "Enter input EEPROM file name (.EEP): writing EEPROM memory (0-1)\n.\n" + QUIT)
            .changes_chip({{}, {{0, 0x11}, {1, 0x22}}}),
        E2eCase("menu_lp_with_an_empty_name")
            .args({"-x1"})
            .input("LP\n\nQ\n")
            .out(MENU_ENTRY + PROMPT + "Enter input program ROM file name (.ROM): " + QUIT)
            .err("Cannot open input file !\nNo such file or directory\n"),
        // Saves
        E2eCase("sp_on_an_erased_chip_writes_one_line")
            .args({"-x1", "-sp", "e.rom"})
            .out(FOUND + "Program memory file e.rom written (0-0)\n")
            .leaves_file("e.rom", "000000:ffff\r\n"),
        E2eCase("sp_drops_only_trailing_erased_words")
            .given_chip({{{0x1FF, 0x1234}, {2, 0x0000}}, {}})
            .args({"-x1", "-sp", "p.rom"})
            .out(FOUND + "Program memory file p.rom written (0-511)\n")
            .leaves_file("p.rom", rom_lines(0, 1, 0xFFFF) + rom_lines(2, 2, 0) +
                                      rom_lines(3, 0x1FE, 0xFFFF) +
                                      rom_lines(0x1FF, 0x1FF, 0x1234)),
        E2eCase("se_writes_512_lines")
            .given_chip({{}, {{0x1FF, 0x5A}}})
            .args({"-x1", "-se", "e.eep"})
            .out(FOUND + "EEPROM file e.eep written (0-511)\n")
            .leaves_file("e.eep", eep_lines(0, 0x1FE, 0xFF) + eep_lines(0x1FF, 0x1FF, 0x5A)),
        E2eCase("sp_to_a_full_device_fails")
            .args({"-x1", "-sp", "/dev/full"})
            .out(FOUND)
            .err("Cannot write output file /dev/full!\n/dev/full: No space left on device\n")
            .status(1),
        E2eCase("sp_to_an_empty_name_cannot_open_it")
            .args({"-x1", "-sp", ""})
            .out(FOUND)
            .err("Cannot open output file !\nNo such file or directory\n")
            .status(1),
        E2eCase("se_into_a_missing_folder_cannot_open_it")
            .args({"-x1", "-se", "no/e.eep"})
            .out(FOUND)
            .err("Cannot open output file no/e.eep!\nno/e.eep" + NO_FILE)
            .status(1),
        E2eCase("menu_sp_saves_the_whole_range_asked_for")
            .args({"-x1"})
            .input("SP\nm.rom\n\n\nQ\n")
            .out(MENU_ENTRY + PROMPT +
                 "Enter output ROM file name (.ROM): "
                 "start addressProgram memory save (0...4095) [0]: "
                 "ending addressProgram memory save (0...4095) [4095]: "
                 "Program memory file m.rom written (0-4095)\n" +
                 QUIT)
            .leaves_file("m.rom", rom_lines(0, 4095, 0xFFFF)),
        E2eCase("menu_se_with_a_failed_range_ends_with_status_0")
            .args({"-x1"})
            .input("SE\nm.eep\nabc\n")
            .out(MENU_ENTRY + PROMPT +
                 "Enter output ROM file name (.EEP): "
                 "start addressEEPROM memory save (0...511) [0]: Non-numeric input!\n")),
    test::CaseName());

TEST(WritingFault, save_into_a_directory_that_cannot_be_written)
{
    const test::ScratchFolder parent;
    const auto [locked, error] = test::unwritable_directory(parent.path());
    if (error == 0) GTEST_SKIP() << "no directory here refuses new files";
    const std::string name = locked + "/p.rom";

    test::run_case(E2eCase("save_into_a_directory_that_cannot_be_written")
                       .args({"-x1", "-sp", name})
                       .out(FOUND)
                       .err("Cannot open output file " + name + "!\n" + name + ": " +
                            std::strerror(error) + "\n")
                       .status(1));
}

// The save replaces an existing file by renaming a new one over it, which asks nothing of the file
// itself: what a plain open for writing refuses must be refused as such.
TEST(SavedFile, read_only_file_is_refused_and_kept)
{
    const test::ScratchFolder dir;
    const std::string before = "000000:1234\r\n";
    test::write_file(dir.file("p.rom"), before);
    ASSERT_EQ(chmod(dir.file("p.rom").c_str(), 0444), 0);
    // Anyone may make and rename files here: only the file's own mode stands in the way.
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    std::string program = SIM;
    std::vector<std::string> args = {"-x1", "-sp", "p.rom"};
    if (geteuid() == 0) {
        // The superuser may write any file: the save runs as nobody.
        program = "/usr/bin/setpriv";
        if (!std::filesystem::exists(program)) GTEST_SKIP() << "running as nobody needs setpriv";
        args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", SIM});
    }

    // Leaving root makes the process undumpable, and a sanitizer's leak checker cannot attach.
    const test::RunResult result =
        test::run_program(program, args, "", {{"ASAN_OPTIONS", "detect_leaks=0"}}, dir.path());

    EXPECT_EQ(result.out, FOUND);
    EXPECT_EQ(result.err, "Cannot open output file p.rom!\np.rom: Permission denied\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(test::read_file(dir.file("p.rom")), before);
    EXPECT_EQ(test::directory_entries(dir.path()), std::set<std::string>{"p.rom"});
}

TEST(SavedFile, replaced_file_keeps_its_mode)
{
    const test::ScratchFolder dir;
    test::write_file(dir.file("p.rom"), "000000:1234\r\n");
    // Neither what a new file gets under the usual umask nor what a private temporary file has.
    ASSERT_EQ(chmod(dir.file("p.rom").c_str(), 0640), 0);

    const test::RunResult result =
        test::run_program(SIM, {"-x1", "-sp", "p.rom"}, "", {}, dir.path());

    EXPECT_EQ(result.out, FOUND + "Program memory file p.rom written (0-0)\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(test::read_file(dir.file("p.rom")), "000000:ffff\r\n");
    struct stat info {};
    ASSERT_EQ(stat(dir.file("p.rom").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, WritingRun,
    ::testing::Values(
        // The whole program memory is 53 KiB of lines; the chip file fits.
        E2eCase("failed_save_leaves_the_existing_file_intact")
            .given_file("p.rom", "000000:1234\r\n")
            .limit_file_size(16384)
            .args({"-x1", "-ap", "4095", "0", "-sp", "p.rom"})
            .out(FOUND)
            .err("Cannot write output file p.rom!\np.rom: File too large\n")
            .status(1)
            .changes_chip({{{4095, 0x0000}}, {}}),
        // As an operator's shell sets it (bash counts KiB), with the signal that comes with a
        // write past the limit left at its default, which ends the program. The bench saves the
        // chip only at the program's normal end, after the exit handler.
        E2eCase("file_size_limit_fails_the_save_and_the_program_ends_normally")
            .run_by("/bin/bash")
            .given_file("p.rom", "000000:1234\r\n")
            .args(in_shell("ulimit -f 16; exec \"$0\" \"$@\"",
                           {"-x1", "-ap", "4095", "0", "-sp", "p.rom"}))
            .out(FOUND)
            .err("Cannot write output file p.rom!\np.rom: File too large\n")
            .status(1)
            .changes_chip({{{4095, 0x0000}}, {}}),
        // The name is created for the save: a failed save takes it away again.
        E2eCase("failed_save_to_a_new_name_leaves_no_file")
            .limit_file_size(16384)
            .args({"-x1", "-ap", "4095", "0", "-sp", "new.rom"})
            .out(FOUND)
            .err("Cannot write output file new.rom!\nnew.rom: File too large\n")
            .status(1)
            .changes_chip({{{4095, 0x0000}}, {}}),
        // 250 characters: a suffix to it would pass the file system's limit of 255.
        E2eCase("long_name_is_created")
            .args({"-x1", "-se", LONG_NAME})
            .out(FOUND + "EEPROM file " + LONG_NAME + " written (0-511)\n")
            .leaves_file(LONG_NAME, eep_lines(0, 0x1FF, 0xFF)),
        E2eCase("long_name_is_replaced")
            .given_file(LONG_NAME, "0000:00\r\n")
            .args({"-x1", "-se", LONG_NAME})
            .out(FOUND + "EEPROM file " + LONG_NAME + " written (0-511)\n")
            .leaves_file(LONG_NAME, eep_lines(0, 0x1FF, 0xFF)),
        // Through a pipe, as a terminal or a pipeline would take it; the pipeline's status is the
        // program's.
        E2eCase("save_to_standard_output_is_written_directly")
            .run_by("/bin/bash")
            .args(in_shell("set -o pipefail; \"$0\" \"$@\" | cat", {"-x1", "-sp", "/dev/stdout"}))
            .out(FOUND + "000000:ffff\r\nProgram memory file /dev/stdout written (0-0)\n"),
        // /dev/stdout opened anew would start the file again and overwrite what was printed.
        E2eCase("save_to_standard_output_in_a_file_comes_in_order")
            .run_by("/bin/bash")
            .args(in_shell("\"$0\" \"$@\" > out.txt", {"-x1", "-se", "/dev/stdout"}))
            .leaves_file("out.txt", FOUND + eep_lines(0, 0x1FF, 0xFF) +
                                        "EEPROM file /dev/stdout written (0-511)\n")),
    test::CaseName());

// The chip carries what one run loads to the next, as the silicon would: the files saved are
// the files loaded.
E2eCase round_trip(const char* name, const std::string& program)
{
    std::string rom;
    std::string eep;
    test::ChipCells loaded;
    char line[16];
    for (std::uint16_t a = 0; a <= 4095; ++a) {
        // Never 0xffff, so -sp keeps every word; the bytes 0xff and 0x7f come up too.
        const auto word = static_cast<std::uint16_t>((a * 40503u + 7u) % 0xFFFF);
        std::snprintf(line, sizeof line, "%06x:%04x\r\n", a, word);
        rom += line;
        loaded.flash.emplace_back(a, word);
    }
    for (std::uint16_t a = 0; a <= 511; ++a) {
        const auto byte = static_cast<std::uint16_t>((a * 7u + 3u) & 0xFF);
        std::snprintf(line, sizeof line, "%04x:%02x\r\n", a, byte);
        eep += line;
        loaded.eeprom.emplace_back(a, byte);
    }
    // At the delay factor the chip is made for.
    return E2eCase(name)
        .run_by(program)
        .given_file("in.rom", rom)
        .given_file("in.eep", eep)
        .args({"-ce", "-lp", "in.rom", "-le", "in.eep"})
        .out(FOUND + "Sending the chip ERASE command\n" + "writing Flash memory (0-4095)\n" +
             std::string(41, '.') + "\n" + "writing EEPROM memory (0-511)\n......\n")
        .then()
        .args({"-sp", "out.rom", "-se", "out.eep"})
        .out(FOUND + "Program memory file out.rom written (0-4095)\n" +
             "EEPROM file out.eep written (0-511)\n")
        .leaves_file("out.rom", rom)
        .leaves_file("out.eep", eep)
        .changes_chip(loaded);
}

INSTANTIATE_TEST_SUITE_P(RoundTrip, WritingRun,
                         ::testing::Values(round_trip("lptprog_sim", SIM),
                                           round_trip("lptprog_ee_sim", EE_SIM)),
                         test::CaseName());

TEST(Demo, programs_the_example_saves_it_back_and_programs_it_from_avr_gccs_elf_file)
{
    const std::string examples = std::string(LPTPROG_SOURCE_DIR) + "/examples";
    // The demo keeps its own chip file in the folder it makes.
    const test::ScratchFolder scratch;
    const test::RunResult result = test::run_program(
        "/bin/bash", {examples + "/demo.sh", SIM, examples, scratch.file("demo")});

    // How many words SOS.c compiles to depends on avr-gcc's version: the burn's range line and
    // dots are taken as they come, if they are sound.
    const std::regex elf_burn("writing Flash memory \\(0-([0-9]+)\\)\n(\\.+)\n");
    const std::size_t elf_part = result.out.find("$ lptprog-sim -ce -lp SOS.elf");
    ASSERT_NE(elf_part, std::string::npos) << result.out;
    std::smatch burn;
    const std::string after = result.out.substr(elf_part);
    ASSERT_TRUE(std::regex_search(after, burn, elf_burn)) << result.out;
    const unsigned last_word = std::stoul(burn[1]);
    EXPECT_GT(last_word, 10u);
    EXPECT_EQ(burn[2].length(), last_word / 100 + 1);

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
                  "and the rest of saved.eep is erased EEPROM (ff)\n"
                  "\n== From avr-gcc to the chip: compile SOS.c, the same program in C\n"
                  "$ avr-gcc -mmcu=at90s8515 -Os -o SOS.elf SOS.c\n"
                  "\n== Program both memories from the ELF file, as the compiler wrote it\n"
                  "$ lptprog-sim -ce -lp SOS.elf -le SOS.elf\n" +
                  FOUND + "Sending the chip ERASE command\n" + burn.str(0) +
                  "writing EEPROM memory (0-18)\n.\n"
                  "\n== The EEPROM holds the rhythm of SOS.EEP again, from the ELF file's .eeprom "
                  "section\n$ lptprog-sim -de 0 31\n" +
                  FOUND +
                  "\n"
                  "000 : 14 14 14 14 14 3c 3c 14 3c 14 3c 3c 14 14 14 14\n"
                  "010 : 14 8c 00 ff ff ff ff ff ff ff ff ff ff ff ff ff\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
}

}  // namespace
}  // namespace lptprog
