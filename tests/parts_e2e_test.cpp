// Runs of the built lptprog-sim on a bench of every part of the programmer's table besides the
// AT90S8515: erase, burn of the whole flash and EEPROM and their save back, the device codes with
// the part's name, alter, the lock bits and the read-protected warning, and the menu, leaving
// exactly the chip expected.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "sim/chip.h"
#include "sim/chip_file.h"
#include "sim/part.h"
#include "tests/built_programs.h"
#include "tests/case_name.h"
#include "tests/program_texts.h"
#include "tests/run_program.h"

namespace lptprog {
namespace {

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

// Where -ap writes after the burn: flash bits only clear, so the image leaves that word erased.
constexpr std::uint32_t ALTERED_WORD = 3000;

// The words of the whole flash, with values a busy cell reads as (0xFF bytes, 0x7F) and erased
// words inside the range.
std::uint16_t image_word(std::uint32_t address)
{
    if (address == 17 || address == ALTERED_WORD) return 0xFFFF;
    if (address == 18) return 0x7FFF;
    if (address == 19) return 0xFF00;
    return static_cast<std::uint16_t>(address * 0x0101 ^ 0x5AA5);
}

constexpr std::uint32_t IMAGE_END = 4095;
constexpr std::uint32_t EEPROM_END = 511;

std::string rom_text()
{
    std::string text;
    char line[32];
    for (std::uint32_t a = 0; a <= IMAGE_END; ++a) {
        std::snprintf(line, sizeof line, "%06x:%04x\n", a, image_word(a));
        text += line;
    }
    return text;
}

std::uint8_t eeprom_byte(std::uint32_t address)
{
    return address == 3 ? 0xFF : static_cast<std::uint8_t>(0x30 + address);
}

std::string eep_text()
{
    std::string text;
    char line[32];
    for (std::uint32_t a = 0; a <= EEPROM_END; ++a) {
        std::snprintf(line, sizeof line, "%04x:%02x\n", a, eeprom_byte(a));
        text += line;
    }
    return text;
}

class PartRun : public ::testing::TestWithParam<PartCase> {
protected:
    test::RunResult run(const std::vector<std::string>& args, const std::string& input = "")
    {
        return test::run_program(
            LPTPROG_SIM_EXE, args, input,
            {{"LPTPROG_SIM_PART", GetParam().name}, {"LPTPROG_SIM_CHIP", dir.file("t.chip")}},
            dir.path());
    }

    static const sim::Part& bench_part() { return *sim::find_part(GetParam().name); }

    sim::Chip chip()
    {
        sim::Chip loaded(bench_part());
        std::string error;
        EXPECT_TRUE(sim::load_chip_file(dir.file("t.chip"), loaded, error)) << error;
        return loaded;
    }

    test::TempDir dir;
};

TEST_P(PartRun, burn_save_alter_and_lock_leave_exactly_the_expected_chip)
{
    const PartCase& c = GetParam();
    test::write_file(dir.file("p.rom"), rom_text());
    test::write_file(dir.file("e.eep"), eep_text());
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
    // The save ends its lines with CR LF.
    std::string saved = test::read_file(dir.file("b.rom"));
    saved.erase(std::remove(saved.begin(), saved.end(), '\r'), saved.end());
    EXPECT_EQ(saved, rom_text());

    sim::Chip expected(bench_part());
    for (std::uint32_t a = 0; a <= IMAGE_END; ++a) expected.flash[a] = image_word(a);
    expected.flash[ALTERED_WORD] = 0x4321;
    for (std::uint32_t a = 0; a <= EEPROM_END; ++a) expected.eeprom[a] = eeprom_byte(a);
    expected.eeprom[0x1ff] = 0x5a;
    const sim::Chip burnt = chip();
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
        EXPECT_EQ(chip().lock_bits, sim::LOCK_LB1 | sim::LOCK_LB2);
    }
    EXPECT_EQ(chip().flash, expected.flash);
}

INSTANTIATE_TEST_SUITE_P(Parts, PartRun, ::testing::ValuesIn(part_cases), test::CaseName());

// A chip whose codes are outside the table (here an ATmega2560's) is programmed as before (its
// erase timed by the delay units alone), after one line that says so.
TEST(UnknownPart, is_named_by_its_codes_once_and_programmed_as_an_at90s8515)
{
    const test::TempDir dir;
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
