// Runs of the built lptprog-sim on a bench of the parts of the programmer's table: erase, burn of
// the whole flash and EEPROM and their save back, the device codes with the part's name, alter,
// the lock bits and the read-protected warning, and the menu, leaving exactly the chip expected;
// and on every part, its memories as far as they reach and not one cell further.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "device/part.h"
#include "sim/chip.h"
#include "sim/chip_file.h"
#include "sim/part.h"
#include "tests/built_programs.h"
#include "tests/case_name.h"
#include "tests/part_images.h"
#include "tests/program_texts.h"
#include "tests/run_program.h"
#include "tests/scratch_folder.h"

namespace lptprog {
namespace {

using test::ALTERED_WORD;
using test::dots;
using test::eep_text;
using test::eeprom_byte;
using test::format_line;
using test::image_word;
using test::programmer_parts;
using test::rom_text;

struct PartCase {
    const char* name;
    const char* codes_line;
    bool lock_byte;
};

void PrintTo(const PartCase& c, std::ostream* os)
{
    *os << c.name;
}

const PartCase part_cases[] = {
    {"AT90S8535", "Device codes: 1e 93 03 (AT90S8535)\n", false},
    {"ATmega8515", "Device codes: 1e 93 06 (ATmega8515)\n", true},
    {"ATmega8535", "Device codes: 1e 93 08 (ATmega8535)\n", true},
    {"ATmega8", "Device codes: 1e 93 07 (ATmega8)\n", true},
    {"ATmega88", "Device codes: 1e 93 0a (ATmega88)\n", true},
    {"ATmega88P", "Device codes: 1e 93 0f (ATmega88P)\n", true},
    {"ATtiny85", "Device codes: 1e 93 0b (ATtiny85)\n", true},
    {"ATtiny84", "Device codes: 1e 93 0c (ATtiny84)\n", true},
};

constexpr std::uint32_t IMAGE_END = 4095;
constexpr std::uint32_t EEPROM_END = 511;

class PartRun : public ::testing::TestWithParam<PartCase> {
protected:
    test::RunResult run(const std::vector<std::string>& args, const std::string& input = "")
    {
        return test::run_program(
            LPTPROG_SIM_EXE, args, input,
            {{"LPTPROG_SIM_PART", GetParam().name}, {"LPTPROG_SIM_CHIP", dir.file("t.chip")}},
            dir.path());
    }

    static const bench::Part& bench_part() { return *bench::find_part(GetParam().name); }

    bench::Chip chip()
    {
        bench::Chip loaded(bench_part());
        std::string error;
        EXPECT_TRUE(bench::load_chip_file(dir.file("t.chip"), loaded, error)) << error;
        return loaded;
    }

    test::ScratchFolder dir;
};

TEST_P(PartRun, burn_save_alter_and_lock_leave_exactly_the_expected_chip)
{
    const PartCase& c = GetParam();
    test::write_file(dir.file("p.rom"), rom_text(IMAGE_END));
    test::write_file(dir.file("e.eep"), eep_text(EEPROM_END, EEPROM_END));
    // The chip holds something before the erase.
    ASSERT_EQ(run({"-x1", "-ap", "100", "0x1234"}).status, 0);

    const test::RunResult burn =
        run({"-x1", "-ce", "-lp", "p.rom", "-le", "e.eep", "-dd", "-sp", "b.rom", "-se", "b.eep",
             "-ap", std::to_string(ALTERED_WORD), "0x4321", "-ae", "0x1ff", "0x5a"});
    EXPECT_EQ(burn.err, "");
    EXPECT_EQ(burn.status, 0);
    EXPECT_EQ(burn.out, test::FOUND + "Sending the chip ERASE command\n" +
                            "writing Flash memory (0-4095)\n" + std::string(41, '.') + "\n" +
                            "writing EEPROM memory (0-511)\n" + std::string(6, '.') + "\n" +
                            c.codes_line + "Program memory file b.rom written (0-4095)\n" +
                            "EEPROM file b.eep written (0-511)\n");
    EXPECT_EQ(test::read_file(dir.file("b.rom")), rom_text(IMAGE_END));

    bench::Chip expected(bench_part());
    for (std::uint32_t a = 0; a <= IMAGE_END; ++a) expected.flash[a] = image_word(a);
    expected.flash[ALTERED_WORD] = 0x4321;
    for (std::uint32_t a = 0; a <= EEPROM_END; ++a) expected.eeprom[a] = eeprom_byte(a);
    expected.eeprom[0x1ff] = 0x5a;
    const bench::Chip burnt = chip();
    EXPECT_EQ(burnt.flash, expected.flash);
    EXPECT_EQ(burnt.eeprom, expected.eeprom);
    EXPECT_EQ(burnt.lock_bits, 0);

    // The menu's DD row names the part too.
    const test::RunResult menu = run({"-x1"}, "DD\nQ\n");
    EXPECT_NE(menu.out.find(c.codes_line), std::string::npos) << menu.out;

    const test::RunResult locks = run({"-x1", "-wp", "-rp", "-dp", "0", "1"});
    EXPECT_EQ(locks.status, 0);
    if (c.lock_byte) {
        EXPECT_EQ(locks.err, test::READ_PROTECTED);
        EXPECT_EQ(chip().lock_bits, bench::LOCK_LB1 | bench::LOCK_LB2);
    }
    EXPECT_EQ(chip().flash, expected.flash);
}

INSTANTIATE_TEST_SUITE_P(Parts, PartRun, ::testing::ValuesIn(part_cases), test::CaseName());

// Every part of the programmer's table, its memories as large as the bench's part has them: three
// quarters of each burnt and saved back, the last cell of each written, listed, and the one after
// it refused, by the options and by the menu's prompts.
class PartMemories : public ::testing::TestWithParam<const char*> {
protected:
    // The AT90S8515's write cycle is timed by the delay units alone: a byte the chip reads as busy
    // is waited out for 4 of them, which must cover its 4 ms on the bench.
    std::string delay_factor() const
    {
        return find_part_named(GetParam())->waits.flash_us == 0 ? "-x1000" : "-x1";
    }

    test::RunResult run(const std::vector<std::string>& args, const std::string& input = "")
    {
        return test::run_program(
            LPTPROG_SIM_EXE, args, input,
            {{"LPTPROG_SIM_PART", GetParam()}, {"LPTPROG_SIM_CHIP", dir.file("t.chip")}},
            dir.path());
    }

    const bench::Part& part() const { return *bench::find_part(GetParam()); }

    test::ScratchFolder dir;
};

TEST_P(PartMemories, three_quarters_saved_back_and_the_last_cells_listed_and_the_next_refused)
{
    const auto [flash_end, eeprom_end, last_word, last_byte] = test::image_ends(part());
    test::write_file(dir.file("p.rom"), rom_text(flash_end));
    test::write_file(dir.file("e.eep"), eep_text(eeprom_end, eeprom_end));

    const std::string word = std::to_string(last_word);
    const std::string byte = std::to_string(last_byte);
    const std::string beyond = std::to_string(last_word + 1);
    // Burn and save back, write the last cells, list them, then refuse the word after the last.
    std::vector<std::string> args = {delay_factor(), "-ce", "-lp", "p.rom", "-le", "e.eep"};
    args.insert(args.end(), {"-sp", "b.rom", "-se", "b.eep"});
    args.insert(args.end(), {"-ap", word, "0102", "-ae", byte, "5a"});
    args.insert(args.end(), {"-dp", word, word, "-de", byte, byte, "-dp", beyond, beyond});
    const test::RunResult burn = run(args);
    EXPECT_EQ(burn.err, "");
    EXPECT_EQ(burn.status, 1);
    EXPECT_EQ(
        burn.out,
        test::FOUND + "Sending the chip ERASE command\n" +
            format_line("writing Flash memory (0-%u)\n", flash_end) + dots(flash_end + 1) +
            format_line("writing EEPROM memory (0-%u)\n", eeprom_end) + dots(eeprom_end + 1) +
            format_line("Program memory file b.rom written (0-%u)\n", flash_end) +
            format_line("EEPROM file b.eep written (0-%u)\n", last_byte) +
            format_line("\n%04x : 0102\n", last_word) + format_line("\n%03x : 5a\n", last_byte) +
            format_line("Illegal start address %u! (must be 0...%u)\n", last_word + 1, last_word));
    EXPECT_EQ(test::read_file(dir.file("b.rom")), rom_text(flash_end));
    EXPECT_EQ(test::read_file(dir.file("b.eep")), eep_text(eeprom_end, last_byte));

    const bench::Chip expected = test::chip_with_image(part());
    bench::Chip burnt(part());
    std::string error;
    ASSERT_TRUE(bench::load_chip_file(dir.file("t.chip"), burnt, error)) << error;
    EXPECT_EQ(burnt.flash, expected.flash);
    EXPECT_EQ(burnt.eeprom, expected.eeprom);

    // The menu's prompts show the part's bounds and ask again after the address beyond them.
    const test::RunResult menu = run(
        {"-x1"}, "DP\n" + beyond + "\n" + word + "\n\nDE\n" + std::to_string(last_byte + 1) + "\n");
    EXPECT_EQ(menu.err, "");
    EXPECT_EQ(menu.status, 0);
    const std::string dp_start =
        format_line("start addressFlash memory list (0...%u) [0]: ", last_word);
    const std::string de_start =
        format_line("start addressEEPROM memory list (0...%u) [0]: ", last_byte);
    EXPECT_EQ(
        menu.out,
        test::MENU_ENTRY + test::PROMPT + dp_start +
            format_line("Illegal start address %u! (must be 0...%u)\n", last_word + 1, last_word) +
            dp_start +
            format_line("ending addressFlash memory list (%u...%u) ", last_word, last_word) +
            format_line("[%u]: \n%04x : 0102\n", last_word, last_word) + test::PROMPT + de_start +
            format_line("Illegal start address %u! (must be 0...%u)\n", last_byte + 1, last_byte) +
            de_start);
}

// A file with a cell beyond the part's memory is refused as on the AT90S8515, and the report
// names the part; -le has asked the chip before it reads the file.
TEST(PartFile, beyond_the_parts_memory_is_refused_naming_the_part)
{
    const test::ScratchFolder dir;
    test::write_file(dir.file("p.rom"), "0001ff:1234\r\n000200:5678\r\n");
    test::write_file(dir.file("e.eep"), "0400:12\r\n");
    const test::RunResult run =
        test::run_program(LPTPROG_SIM_EXE, {"-x1", "-le", "e.eep", "-lp", "p.rom"}, "",
                          {{"LPTPROG_SIM_PART", "ATtiny13"}}, dir.path());
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, test::FOUND +
                           "Bad address at e.eep line 1\n   Bad input : 0400:12\n"
                           "   Bad addr  : 0x400 (expected 0...63 on the ATtiny13)\n"
                           "Bad address at p.rom line 2\n   Bad input : 000200:5678\n"
                           "   Bad addr  : 0x200 (expected 0...511 on the ATtiny13)\n");
}

INSTANTIATE_TEST_SUITE_P(Parts, PartMemories, ::testing::ValuesIn(programmer_parts()),
                         [](const auto& part_name) { return std::string(part_name.param); });

// A chip whose codes are outside the table (here an ATmega2560's) is programmed as before (its
// erase timed by the delay units alone), after one line that says so.
TEST(UnknownPart, is_named_by_its_codes_once_and_programmed_as_an_at90s8515)
{
    const test::ScratchFolder dir;
    const test::RunResult run = test::run_program(
        LPTPROG_SIM_EXE, {"-dd", "-ce", "-dd"}, "",
        {{"LPTPROG_SIM_PART", "ATmega328P"}, {"LPTPROG_SIM_FAULT", "codes=0x1e9801"}}, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, test::FOUND + "Device codes: 1e 98 01\nSending the chip ERASE command\n" +
                           "Device codes: 1e 98 01\n");
    EXPECT_EQ(run.err, "Unknown part with device codes 1e 98 01: programmed as an AT90S8515\n");
}

}  // namespace
}  // namespace lptprog
